# Procedural textures: drawn by tools/texgen into <build>/generated/textures/.
# The tool is deterministic, so every build writes the same bytes.
set(TEXTURE_NAMES Star Dot Stripes Checker BlockTile VoxelFace)

add_executable(texgen ${CMAKE_SOURCE_DIR}/tools/texgen/texgen.cpp)
target_link_libraries(texgen PRIVATE PkgConfig::STB)

set(TEXTURE_OUTPUTS)
foreach(name ${TEXTURE_NAMES})
  list(APPEND TEXTURE_OUTPUTS ${GENERATED_DIR}/textures/${name}.png)
endforeach()

add_custom_command(OUTPUT ${TEXTURE_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GENERATED_DIR}/textures
  COMMAND $<TARGET_FILE:texgen> ${GENERATED_DIR}/textures ${TEXTURE_NAMES}
  DEPENDS texgen
  COMMENT "Drawing the procedural textures")
list(APPEND GENERATED_OUTPUTS ${TEXTURE_OUTPUTS})
