# Music loops: composed and rendered by tools/musicgen into <build>/generated/music/.
# The tool is deterministic, so every build writes the same bytes.
set(MUSIC_NAMES MenuLoop RunLoop BossLoop)

add_executable(musicgen ${CMAKE_SOURCE_DIR}/tools/musicgen/musicgen.cpp)
# The tool renders about a minute and a half of audio: optimise it even in
# debug builds, so a build does not wait on it.
target_compile_options(musicgen PRIVATE -O2)

set(MUSIC_OUTPUTS)
foreach(name ${MUSIC_NAMES})
  list(APPEND MUSIC_OUTPUTS ${GENERATED_DIR}/music/${name}.wav)
endforeach()

add_custom_command(OUTPUT ${MUSIC_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GENERATED_DIR}/music
  COMMAND $<TARGET_FILE:musicgen> ${GENERATED_DIR}/music ${MUSIC_NAMES}
  DEPENDS musicgen
  COMMENT "Composing the music loops")
list(APPEND GENERATED_OUTPUTS ${MUSIC_OUTPUTS})
