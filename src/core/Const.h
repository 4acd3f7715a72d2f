#pragma once
// The game's fixed strings and numbers. Tags, layers and animator parameters
// must match the designer data; the preferences keys are the stored format,
// so changing one loses the players' stored values.

namespace BaseCore {

struct Const {
  static constexpr const char* TAG_BLOCK = "Block";
  static constexpr const char* TAG_BULLET = "Bullet";
  static constexpr const char* TAG_LASER = "Laser";
  static constexpr const char* TAG_PLAYER = "Player";
  static constexpr const char* LAYER_BLOCKS = "Blocks";

  static constexpr const char* ANIM_NAME_IDLE = "Idle";
  static constexpr const char* ANIM_NAME_SHOW = "Show";
  static constexpr const char* ANIM_NAME_HIDE = "Hide";
  static constexpr const char* ANIM_NAME_IS_RUN = "IsRun";
  static constexpr const char* ANIM_NAME_LEVEL_UP = "LevelUp";
  static constexpr const char* ANIM_NAME_IS_LEFT_TURN = "IsLeftTurn";
  static constexpr const char* ANIM_NAME_IS_RIGHT_TURN = "IsRightTurn";

  static constexpr const char* VERSION = "version";
  static constexpr const char* PREFS_MUSIC = "Music";
  static constexpr const char* PREFS_SOUNDS = "Sounds";
  static constexpr const char* PREFS_VIBRA = "Vibra";
  static constexpr const char* PREFS_RATE_US_WAS_MADE = "RateUsWasMade";
  static constexpr const char* PREFS_TUTORIAL_COMPLETED = "Tutorial";
  static constexpr const char* PREFS_UPGRADE_POWER = "UpgradePower";
  static constexpr const char* PREFS_UPGRADE_SPEED = "UpgradeSpeed";
  static constexpr const char* PLAYER_LEVEL = "PlayerLevel";

  static constexpr int BASE_SHOOT = 0;
  static constexpr int DIAGONAL_SHOOT = 1;
  static constexpr int SATELLITE_SHOOT = 2;
  static constexpr int LASER = 3;
  static constexpr int RICOCHET = 4;
};

}  // namespace BaseCore
