# Assets made at build time, into <build>/generated:
#   fonts/   copied from Debian's font packages
#   sounds/  synthesised by tools/ (byte-identical on every build)
#   music/   composed and rendered by tools/musicgen (likewise)
#   icons/   drawn by tools/ (and web-icons/ beside it: the browser build's
#            home-screen icons)
set(GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(GENERATED_OUTPUTS)

set(FONT_SOURCE /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
add_custom_command(OUTPUT ${GENERATED_DIR}/fonts/Main.ttf
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GENERATED_DIR}/fonts
  COMMAND ${CMAKE_COMMAND} -E copy ${FONT_SOURCE} ${GENERATED_DIR}/fonts/Main.ttf
  DEPENDS ${FONT_SOURCE}
  COMMENT "Copying the game font")
list(APPEND GENERATED_OUTPUTS ${GENERATED_DIR}/fonts/Main.ttf)

# Further generators (sounds, icons) append their outputs here.
file(GLOB GENERATOR_SCRIPTS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/cmake/generate/*.cmake)
foreach(script ${GENERATOR_SCRIPTS})
  include(${script})
endforeach()

add_custom_target(cd_generated_assets ALL DEPENDS ${GENERATED_OUTPUTS})
