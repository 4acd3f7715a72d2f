# Sound effects: synthesised by tools/sfxgen into <build>/generated/sounds/.
# The tool is deterministic, so every build writes the same bytes.
set(SFX_NAMES Ball Ball2 Ball3 Ball4 BallHit BallHit2 BallHit3 BlockCrash BlockCrash2 Laser TankDie
  Swing Blade PowerUp Boss Win Lose Button Coin1 Coin2 Coin3 Coin4 Coin5 BossHit BossHit2 BossShot BossTell
  BossDown ThornLand Denied)

add_executable(sfxgen ${CMAKE_SOURCE_DIR}/tools/sfxgen/sfxgen.cpp)

set(SFX_OUTPUTS)
foreach(name ${SFX_NAMES})
  list(APPEND SFX_OUTPUTS ${GENERATED_DIR}/sounds/${name}.wav)
endforeach()

add_custom_command(OUTPUT ${SFX_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${GENERATED_DIR}/sounds
  COMMAND $<TARGET_FILE:sfxgen> ${GENERATED_DIR}/sounds ${SFX_NAMES}
  DEPENDS sfxgen
  COMMENT "Synthesising the sound effects")
list(APPEND GENERATED_OUTPUTS ${SFX_OUTPUTS})
