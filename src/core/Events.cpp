/*
 * Turns each game event into a log entry followed by a call to its subscribers. Every raising
 * method has the same two steps: Log or LogWithState under the event's name, then Raise with the
 * same arguments. The Arg overloads turn single values into JSON and Args joins them into the
 * array that EventLog writes. Events that start, turn or end a run go through LogWithState, which
 * adds the run's state.
 */
#include "core/Events.h"

#include <cstdio>
#include <string>

#include "core/EventLog.h"
#include "engine/Reflection.h"

namespace BaseCore {

namespace {

// JSON text of one event argument.
std::string Arg(bool v) { return v ? "true" : "false"; }
// These overloads must stand above the Args template: for built-in types such as int and bool, a
// template finds only the functions declared before it.
std::string Arg(int v) { return std::to_string(v); }
// Six significant digits keep each number to at most 13 characters, so the pair fits the buffer
// with room to spare.
std::string Arg(Engine::Vec2 v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "[%.6g, %.6g]", double(v.x), double(v.y));
  return buf;
}
std::string Arg(const PointerData& p) {
  return "{\"delta\": " + Arg(p.delta) + ", \"position\": " + Arg(p.position) + "}";
}
// Writes a fixed name rather than the address, which would differ between runs and change the
// digest. Without this overload the pointer would convert to bool and be logged as true.
std::string Arg(const ILevelProgress* level) { return level ? "\"Level\"" : "null"; }
template <class E>
requires std::is_enum_v<E> std::string Arg(E v) { return std::string("\"") + Engine::EnumName(v) + "\""; }

std::string Args() { return "[]"; }
// Puts the first argument in without a separator; the fold then adds a comma before each later
// one, left to right. UpdateBonus with Laser, 2 and 1 gives ["Laser", 2, 1].
template <class A, class... Rest> std::string Args(const A& first, const Rest&... rest) {
  std::string s;
  s.reserve(64);
  s.append("[").append(Arg(first));
  ((s.append(", ").append(Arg(rest))), ...);
  s.append("]");
  return s;
}

// Logged before the handlers run, so that the log shows a nested raise after
// the raise that caused it.
template <class... A> void Log(const char* name, const A&... args) {
  // The test comes before Args, so a closed log costs no string building.
  if (EventLog::IsOpen()) EventLog::Write(name, Args(args...));
}

// The state is taken before the handlers run, so it shows the run as it stood when the event was
// raised, not as the handlers leave it.
template <class... A> void LogWithState(const char* name, const A&... args) {
  if (EventLog::IsOpen()) EventLog::Write(name, Args(args...), EventLog::RunState());
}

}  // namespace

void Events::BeginOfLevelCreation() {
  Log("OnBeginOfLevelCreation");
  OnBeginOfLevelCreation.Raise();
}
// A null level is logged as null and still passed on to the handlers.
void Events::LevelCreatedCompletely(ILevelProgress* level) {
  Log("OnLevelCreatedCompletely", level);
  OnLevelCreatedCompletely.Raise(level);
}
void Events::GameStarted() {
  LogWithState("OnGameStarted");
  OnGameStarted.Raise();
}
void Events::GameFinished() {
  Log("OnGameFinished");
  OnGameFinished.Raise();
}
void Events::NextLevel() {
  Log("OnNextLevel");
  OnNextLevel.Raise();
}
void Events::RestartLevel() {
  Log("OnRestartLevel");
  OnRestartLevel.Raise();
}
void Events::GameLose() {
  LogWithState("OnGameLose");
  OnGameLose.Raise();
}
void Events::GameExit() {
  LogWithState("OnGameExit");
  OnGameExit.Raise();
}
void Events::GameWin(bool lastStage) {
  LogWithState("OnGameWin", lastStage);
  OnGameWin.Raise(lastStage);
}
void Events::BossStart() {
  LogWithState("OnBossStart");
  OnBossStart.Raise();
}
void Events::DownTouchPanel(Engine::Vec2 value) {
  Log("OnDownTouchPanel", value);
  OnDownTouchPanel.Raise(value);
}
void Events::UpTouchPanel(Engine::Vec2 value) {
  Log("OnUpTouchPanel", value);
  OnUpTouchPanel.Raise(value);
}
// Logged as one object holding two pairs, such as [{"delta": [1, 0], "position": [5, 7]}].
void Events::DragTouchPanel(const PointerData& pointerData) {
  Log("OnDragTouchPanel", pointerData);
  OnDragTouchPanel.Raise(pointerData);
}
void Events::BonusNeed() {
  Log("OnBonusNeed");
  OnBonusNeed.Raise();
}
void Events::ToggleSoundChanged(bool value) {
  Log("OnToggleSoundChanged", value);
  OnToggleSoundChanged.Raise(value);
}
void Events::ToggleVibraChanged(bool value) {
  Log("OnToggleVibraChanged", value);
  OnToggleVibraChanged.Raise(value);
}
void Events::ShootPlayer() {
  Log("OnShootPlayer");
  OnShootPlayer.Raise();
}
// The log keeps this argument order, type, level, delta, and carries no argument names, so
// changing the order changes what readers of the log see.
void Events::UpdateBonus(BonusType type, int currentLevel, int delta) {
  Log("OnUpdateBonus", type, currentLevel, delta);
  OnUpdateBonus.Raise(type, currentLevel, delta);
}
void Events::Upgrade(Data::UpgradeType type, int newLevel) {
  Log("OnUpgrade", type, newLevel);
  OnUpgrade.Raise(type, newLevel);
}

// Clears each event raised above, so that handlers from one test are not called in the next; a new
// event needs its line here too. The event log is left untouched.
void Events::ResetForTests() {
  OnBeginOfLevelCreation.Clear();
  OnLevelCreatedCompletely.Clear();
  OnGameStarted.Clear();
  OnGameFinished.Clear();
  OnNextLevel.Clear();
  OnRestartLevel.Clear();
  OnGameLose.Clear();
  OnGameExit.Clear();
  OnGameWin.Clear();
  OnBossStart.Clear();
  OnDownTouchPanel.Clear();
  OnUpTouchPanel.Clear();
  OnDragTouchPanel.Clear();
  OnBonusNeed.Clear();
  OnToggleSoundChanged.Clear();
  OnToggleVibraChanged.Clear();
  OnShootPlayer.Clear();
  OnUpdateBonus.Clear();
  OnUpgrade.Clear();
}

}  // namespace BaseCore
