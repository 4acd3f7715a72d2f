#include "engine/Haptics.h"

#include <string>

#include "engine/Log.h"
#include "engine/Reflection.h"

namespace Engine {

namespace {
int g_requests = 0;
}

const EnumInfo& DescribeEnum(HapticKind) {
  static const EnumInfo info = MakeEnumInfo(
      "HapticKind", {{"Selection", 0}, {"Success", 1}, {"Warning", 2}, {"Failure", 3}, {"LightImpact", 4},
                     {"MediumImpact", 5}, {"HeavyImpact", 6}, {"RigidImpact", 7}, {"SoftImpact", 8}, {"None", 9}});
  return info;
}

void Haptics::Init() {}

void Haptics::Vibrate(int milliseconds) {
  ++g_requests;
  Log::Debug("haptics: vibrate " + std::to_string(milliseconds) + " ms");
}

void Haptics::VibrateDefault() {
  ++g_requests;
  Log::Debug("haptics: default vibration");
}

void Haptics::VibrateReject() {
  ++g_requests;
  Log::Debug("haptics: reject pattern");
}

void Haptics::Play(HapticKind kind) {
  if (kind == HapticKind::None) return;
  ++g_requests;
  Log::Debug(std::string("haptics: ") + EnumName(kind));
}

bool Haptics::IsMobile() { return false; }

int Haptics::RequestCount() { return g_requests; }
void Haptics::ResetCounters() { g_requests = 0; }

}  // namespace Engine
