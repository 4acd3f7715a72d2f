/*
 * Turns game events into analytics reports. While enabled, the sender is subscribed to five events
 * of the hub; each handler builds a small JSON object from the event's arguments or from the
 * level, stage, time and progress read at that moment, and hands it to ReportAndSend, which
 * records it and sends at once. A win and a loss share FinishLevel and differ only in the result
 * text. SocialSdkInit is independent of this and only starts the social SDK.
 */
#include "services/AnalyticSender.h"

#include "core/App.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "core/ILevelProgress.h"
#include "core/PlayerState.h"
#include "engine/Analytics.h"
#include "engine/Log.h"
#include "engine/Transform.h"

CD_REGISTER_COMPONENT(AnalyticSender);
CD_REGISTER_COMPONENT(SocialSdkInit);

using BaseCore::Events;

namespace {
// A value without an entry in the enum table is reported as its number, so the event still goes
// out.
std::string EnumName(const Engine::EnumInfo& info, int value) {
  const char* name = info.NameOf(value);
  return name ? name : std::to_string(value);
}

void ReportAndSend(const std::string& name, const nlohmann::ordered_json& params) {
  Engine::AnalyticsClient& client = Engine::AnalyticsClient::Instance();
  client.Report(name, params);
  client.Send();
}
}  // namespace

void AnalyticSender::Awake() {
  BaseCore::Controllers::AnalyticSender = this;
  // Zero or a negative setting selects the client's default. The cast comes before the
  // multiplication so that a large setting cannot overflow int; 5120 KiB gives 5242880 bytes.
  Engine::AnalyticsClient::Instance().SetMaxFileBytes(maxFileKilobytes > 0
                                                          ? static_cast<uint64_t>(maxFileKilobytes) * 1024u
                                                          : Engine::AnalyticsClient::kDefaultMaxFileBytes);
}

void AnalyticSender::OnEnable() {
  Events::OnGameStarted.Subscribe(this, &AnalyticSender::OnStartLevel);
  Events::OnGameLose.Subscribe(this, &AnalyticSender::OnLoseLevel);
  Events::OnGameWin.Subscribe(this, &AnalyticSender::OnWinLevel);
  Events::OnUpdateBonus.Subscribe(this, &AnalyticSender::OnGetBonus);
  Events::OnUpgrade.Subscribe(this, &AnalyticSender::OnGetUpgrade);
}

// Mirrors OnEnable pair by pair; a handler added there needs its line here, or it would stay
// subscribed while the component is disabled.
void AnalyticSender::OnDisable() {
  Events::OnGameStarted.Unsubscribe(this, &AnalyticSender::OnStartLevel);
  Events::OnGameLose.Unsubscribe(this, &AnalyticSender::OnLoseLevel);
  Events::OnGameWin.Unsubscribe(this, &AnalyticSender::OnWinLevel);
  Events::OnUpdateBonus.Unsubscribe(this, &AnalyticSender::OnGetBonus);
  Events::OnUpgrade.Unsubscribe(this, &AnalyticSender::OnGetUpgrade);
}

int AnalyticSender::_playerLevel() const {
  const auto* state = BaseCore::App::PlayerState();
  return state ? state->PlayerLevel() : 0;
}

int AnalyticSender::_playerStage() const {
  const auto* state = BaseCore::App::PlayerState();
  return state ? state->PlayerStage() : 0;
}

float AnalyticSender::_playTime() const {
  const BaseCore::ILevelProgress* level = BaseCore::Controllers::LevelProgress();
  return level ? level->TimePlay() : 0.0f;
}

float AnalyticSender::_progress() const {
  const BaseCore::ILevelProgress* level = BaseCore::Controllers::LevelProgress();
  return level ? level->Progress() : 0.0f;
}

// Stages count from 0, so the first stage of level 4 is "4-0".
std::string AnalyticSender::LevelName(int level, int stage) {
  return std::to_string(level) + "-" + std::to_string(stage);
}

// The stage counts as thirds already completed, and the cast drops the fraction: progress 0.5 on
// stage 0 gives 16, progress 1 on stage 2 gives 100.
int AnalyticSender::ProgressPercent(float progress, int stage) {
  // In double, so that exact shares (stage 1 at 40 % is 46.666...) are not
  // pulled under a whole number by float rounding.
  return static_cast<int>((static_cast<double>(progress) + stage) / 3.0 * 100.0);
}

void AnalyticSender::OnStartLevel() {
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  params["level_number"] = _playerLevel();
  params["level_name"] = _levelName();
  ReportAndSend("level_start", params);
}

void AnalyticSender::FinishLevel(const char* result) {
  // Read now: after a loss the game controller resets the stage only once
  // this event has been raised, so the stage is the one that was lost.
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  params["level_number"] = _playerLevel();
  params["level_name"] = _levelName();
  params["result"] = result;
  // The cast cuts the fraction, so 59.9 is sent as 59.
  params["time"] = static_cast<int>(_playTime());
  params["progress"] = ProgressPercent(_progress(), _playerStage());
  ReportAndSend("level_finish", params);
}

void AnalyticSender::OnLoseLevel() { FinishLevel("lose"); }

void AnalyticSender::OnWinLevel(bool /*lastStage*/) { FinishLevel("win"); }

void AnalyticSender::OnGetBonus(BaseCore::BonusType bonusType, int currentLevel, int delta) {
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  params["bonus_name"] = EnumName(DescribeEnum(bonusType), static_cast<int>(bonusType));
  // The level sent includes the gain: currentLevel 2 with delta 1 is reported as 3.
  params["bonus_level"] = currentLevel + delta;
  ReportAndSend("get_bonus", params);
}

void AnalyticSender::OnGetUpgrade(Data::UpgradeType upgradeType, int level) {
  nlohmann::ordered_json params = nlohmann::ordered_json::object();
  params["upgrade_name"] = EnumName(DescribeEnum(upgradeType), static_cast<int>(upgradeType));
  params["upgrade_level"] = level;
  ReportAndSend("get_upgrade", params);
}

void SocialSdkInit::Start() {
  // The callback captures nothing, so it does not depend on this component still existing when the
  // SDK calls it.
  Engine::SocialSdk::Initialize([] { Engine::Log::Debug("social: the social SDK finished initialising"); });
}
