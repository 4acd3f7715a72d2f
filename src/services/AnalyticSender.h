#pragma once
// Reports the moments of play to the analytics client: the start of a stage,
// its end (won or lost, with time and progress), every power-up gained and
// every upgrade bought. One sender lives in the scene and registers itself as
// Controllers::AnalyticSender on creation; it listens to the event hub while
// enabled and sends the client's buffer after every report.
#include <cstdint>
#include <string>

#include "core/BonusType.h"
#include "core/UpgradeType.h"
#include "engine/Component.h"
#include "engine/Reflection.h"

class AnalyticSender : public Engine::Component {
 public:
  // Largest size of the analytics file in KiB before its oldest half goes.
  int maxFileKilobytes = 5 * 1024;

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  void OnStartLevel();
  void OnLoseLevel();
  void OnWinLevel(bool lastStage);
  void OnGetBonus(BaseCore::BonusType bonusType, int currentLevel, int delta);
  void OnGetUpgrade(Data::UpgradeType upgradeType, int level);

  // What the handlers read at the moment of each event (0 without a player
  // state or level).
  int _playerLevel() const;
  int _playerStage() const;
  std::string _levelName() const { return LevelName(_playerLevel(), _playerStage()); }
  float _playTime() const;
  float _progress() const;

  // "4-1" for level 4, stage 1.
  static std::string LevelName(int level, int stage);
  // The share of the whole level reached, in whole percent, counting three
  // stages per level whatever the configured stage count.
  static int ProgressPercent(float progress, int stage);

  static void Reflect(Engine::ClassBuilder<AnalyticSender>& b) {
    b.Field("maxFileKilobytes", &AnalyticSender::maxFileKilobytes);
  }

 private:
  void FinishLevel(const char* result);
};

// Starts the social SDK before its first frame; the SDK logs when it is ready.
class SocialSdkInit : public Engine::Component {
 public:
  void Start() override;
  static void Reflect(Engine::ClassBuilder<SocialSdkInit>&) {}
};
