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

# The game's home-screen icons for the browser build (its web app manifest),
# beside generated/ rather than in it: generated/ is packed into the page's
# data, the icons are files of their own.
set(APP_ICON_DIR ${CMAKE_BINARY_DIR}/web-icons)
set(APP_ICONS)
foreach(name icon-192 icon-512 icon-maskable-512 apple-touch-icon)
  list(APPEND APP_ICONS ${APP_ICON_DIR}/${name}.png)
endforeach()
add_custom_command(OUTPUT ${APP_ICONS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${APP_ICON_DIR}
  COMMAND cd_uigen --app-icons ${APP_ICON_DIR}
  DEPENDS cd_uigen
  COMMENT "Drawing the game's home-screen icons")
list(APPEND GENERATED_OUTPUTS ${APP_ICONS})
