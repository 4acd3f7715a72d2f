# Interface shapes and icons, drawn by tools/uigen into <build>/generated/textures.
add_executable(cd_uigen ${CMAKE_SOURCE_DIR}/tools/uigen/main.cpp)
target_link_libraries(cd_uigen PRIVATE PkgConfig::STB)

set(UI_TEXTURE_NAMES RoundedRect Circle Shadow Glow IconPause IconPlay IconGear IconCheck IconSound IconVibra IconHand
  icon_front_shot icon_side_shot icon_drones icon_laser icon_ricochet icon_damage icon_fire_rate icon_shield)
set(UI_TEXTURES)
foreach(name ${UI_TEXTURE_NAMES})
  list(APPEND UI_TEXTURES ${GENERATED_DIR}/textures/${name}.png)
endforeach()
add_custom_command(OUTPUT ${UI_TEXTURES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GENERATED_DIR}/textures
  COMMAND cd_uigen ${GENERATED_DIR}/textures
  DEPENDS cd_uigen
  COMMENT "Drawing the interface shapes and icons")
list(APPEND GENERATED_OUTPUTS ${UI_TEXTURES})
