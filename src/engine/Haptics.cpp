#include "engine/Haptics.h"

#include <SDL.h>

#include <initializer_list>
#include <string>

#include "engine/Log.h"
#include "engine/Module.h"
#include "engine/Reflection.h"
#include "engine/Runtime.h"
#include "engine/platform/Web.h"

namespace Engine {

namespace {
struct Pulse {
  uint64_t dueTicks = 0;  // SDL_GetTicks64 when it starts; 0 = free slot
  int milliseconds = 0;
};

struct State {
  bool initialised = false;
  bool subsystem = false;  // the game-controller subsystem is up
  SDL_GameController* controller = nullptr;
  int requests = 0;
  HapticRequest last;
  // Slot 0 holds the closing buzz; slot 1 holds the opening one, used only when the pattern starts
  // with a wait.
  Pulse pending[2];  // the later pulses of the reject pattern
};
State& S() {
  static State s;
  return s;
}

// Game-pad motors: the low-frequency (heavy) and high-frequency (light) one.
constexpr uint16_t kLowMotor = 0x7000;
// Both motors run together at fixed strengths, about 44% and 69% of the 16-bit maximum; only the
// duration varies.
constexpr uint16_t kHighMotor = 0xB000;

bool TryOpenController() {
  State& s = S();
  if (s.controller) {
    if (SDL_GameControllerGetAttached(s.controller)) return true;
    SDL_GameControllerClose(s.controller);
    s.controller = nullptr;
  }
  if (!s.subsystem) return false;
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (!SDL_IsGameController(i)) continue;
    SDL_GameController* c = SDL_GameControllerOpen(i);
    if (!c) continue;
    if (SDL_GameControllerHasRumble(c)) {
      s.controller = c;
      Log::Debug(std::string("haptics: rumble on game controller \"") +
                 (SDL_GameControllerName(c) ? SDL_GameControllerName(c) : "?") + "\"");
      return true;
    }
    SDL_GameControllerClose(c);
  }
  return false;
}

// Buzzes the desktop's stand-in for the phone's motor; false when there is none.
bool Rumble(int milliseconds) {
  if (milliseconds <= 0 || !TryOpenController()) return false;
  return SDL_GameControllerRumble(S().controller, kLowMotor, kHighMotor, static_cast<Uint32>(milliseconds)) == 0;
}

// In a browser the page's vibration call carries every pattern whole (buzz,
// pause, buzz, ... ms); where it is missing nothing plays.
bool Buzz(std::initializer_list<int> pattern) {
  return Web::Vibrate(pattern.begin(), static_cast<int>(pattern.size()));
}

// The named patterns on a phone's motor, for a browser's vibration call: a
// tick for a selection, longer single buzzes for heavier impacts, two or
// three for an outcome.
bool BuzzPattern(HapticKind kind) {
  switch (kind) {
    case HapticKind::Selection: return Buzz({10});
    case HapticKind::LightImpact: return Buzz({15});
    case HapticKind::RigidImpact: return Buzz({20});
    case HapticKind::MediumImpact: return Buzz({25});
    case HapticKind::SoftImpact: return Buzz({30});
    case HapticKind::HeavyImpact: return Buzz({40});
    case HapticKind::Success: return Buzz({20, 60, 30});
    case HapticKind::Warning: return Buzz({30, 80, 30});
    case HapticKind::Failure: return Buzz({40, 60, 40, 60, 40});
    case HapticKind::None: return false;
  }
  return false;
}

// `what` names the request for the debug log; it is only called (and its
// text only built) when a debug line goes anywhere: a block breaking buzzes
// many times a second.
template <class Describe> void Record(HapticRequest request, Describe&& what) {
  State& s = S();
  ++s.requests;
  s.last = request;
  if (Log::Wants(LogLevel::Debug)) Log::Debug("haptics: " + what() + (request.played ? "" : " (no device)"));
}

// Ticks the pulses after Init; runs the pattern's later pulses.
class HapticsModule final : public Module {
 public:
  // The state is static and outlives the runtime, so the module has to close the device itself.
  ~HapticsModule() override { Haptics::Shutdown(); }
  void EndFrame() override { Haptics::Update(); }
};

ModuleRegistrar g_hapticsModule("haptics", 61, [](Runtime&) { return std::make_unique<HapticsModule>(); });
}  // namespace

const EnumInfo& DescribeEnum(HapticKind) {
  static const EnumInfo info = MakeEnumInfo("HapticKind", {{"Selection", 0},
                                                           {"Success", 1},
                                                           {"Warning", 2},
                                                           {"Failure", 3},
                                                           {"LightImpact", 4},
                                                           {"MediumImpact", 5},
                                                           {"HeavyImpact", 6},
                                                           {"RigidImpact", 7},
                                                           {"SoftImpact", 8},
                                                           {"None", 9}});
  return info;
}

void Haptics::Init() {
  State& s = S();
  if (s.initialised) return;
  s.initialised = true;
  // Headless runs and tests never probe devices: nothing would feel them. A
  // browser's game pads do not rumble through SDL, and polling them would
  // cost every frame: the page's vibration call is all there is.
  Runtime* rt = Runtime::Current();
  if (!rt || rt->options().headless || IsMobile() || Web::kBrowser) return;
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    Log::Debug(std::string("haptics: no game-controller support: ") + SDL_GetError());
    return;
  }
  s.subsystem = true;
  TryOpenController();
}

void Haptics::Shutdown() {
  State& s = S();
  // The controller is closed while its subsystem is still up. Request counters survive a shutdown;
  // queued pulses do not.
  if (s.controller) SDL_GameControllerClose(s.controller);
  s.controller = nullptr;
  if (s.subsystem) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  s.subsystem = false;
  s.initialised = false;
  for (Pulse& p : s.pending) p = Pulse{};
}

void Haptics::Vibrate(int milliseconds) {
  const bool played = Web::kBrowser ? milliseconds > 0 && Buzz({milliseconds}) : Rumble(milliseconds);
  HapticRequest r{HapticRequest::Type::Vibrate, milliseconds, HapticKind::None, played};
  Record(r, [&] { return "vibrate " + std::to_string(milliseconds) + " ms"; });
}

void Haptics::VibrateDefault() {
  const bool played = Web::kBrowser ? Buzz({kDefaultMilliseconds}) : Rumble(kDefaultMilliseconds);
  HapticRequest r{HapticRequest::Type::Default, kDefaultMilliseconds, HapticKind::None, played};
  Record(r, [] { return std::string("default vibration"); });
}

void Haptics::VibrateReject() {
  const int* t = kRejectPattern;
  bool played = false;
  if (Web::kBrowser) {
    // The call's patterns start with a buzz: a zero-length one stands for
    // the wait first.
    played = t[0] <= 0 ? Buzz({t[1], t[2], t[3]}) : Buzz({0, t[0], t[1], t[2], t[3]});
  } else if (t[0] <= 0) {
    played = Rumble(t[1]);
  } else if (TryOpenController()) {
    S().pending[1] = Pulse{SDL_GetTicks64() + static_cast<uint64_t>(t[0]), t[1]};
    played = true;
  }
  if (played) {
    // The second buzz is due after the first and the gap; Update plays it.
    uint64_t at = SDL_GetTicks64() + static_cast<uint64_t>(t[0] + t[1] + t[2]);
    S().pending[0] = Pulse{at, t[3]};
  }
  Record(HapticRequest{HapticRequest::Type::Reject, t[0] + t[1] + t[2] + t[3], HapticKind::None, played},
         [] { return std::string("reject pattern"); });
}

void Haptics::Play(HapticKind kind) {
  if (kind == HapticKind::None) return;
  // Named patterns are for a phone's motor (in a browser, its vibration
  // call); a game pad never plays them.
  HapticRequest r{HapticRequest::Type::Pattern, 0, kind, Web::kBrowser && BuzzPattern(kind)};
  Record(r, [kind] {
    const char* name = EnumName(kind);
    return "pattern " + (name ? std::string(name) : std::to_string(static_cast<int>(kind)));
  });
}

bool Haptics::IsMobile() {
  static const bool mobile = [] {
    std::string p = SDL_GetPlatform();
    return p == "Android" || p == "iOS";
  }();
  return mobile;
}

bool Haptics::HasRumbleDevice() { return S().controller != nullptr; }

int Haptics::RequestCount() { return S().requests; }
const HapticRequest& Haptics::LastRequest() { return S().last; }
void Haptics::ResetCounters() {
  S().requests = 0;
  S().last = {};
}

void Haptics::Update() {
  State& s = S();
  uint64_t now = 0;
  for (Pulse& p : s.pending) {
    if (p.dueTicks == 0) continue;
    if (now == 0) now = SDL_GetTicks64();
    // A pulse starts on the first frame at or after its due time: due at 1110, it waits at 1105
    // and plays at 1121.
    if (now < p.dueTicks) continue;
    Rumble(p.milliseconds);
    // The slot is freed even when Rumble fails, so a pad pulled out mid-pattern loses the buzz
    // instead of being retried each frame.
    p = Pulse{};
  }
}

}  // namespace Engine
