/*
 * Turns game events into short feedback: a toast and flash for a bonus level gained, sound,
 * vibration and shake for the boss, and a banner for a won stage that is not the last. A handler
 * starts a visual effect by showing its object and setting its timer to 0; Update then advances
 * the timers on unscaled time, so a time scale of 0 does not stop them, and animates scale and
 * alpha. The toast and flash end by themselves, while the banner stays until HideAll runs on
 * disable or enable.
 */
#include "ui/PlayFeedback.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "core/App.h"
#include "core/Controllers.h"
#include "core/Events.h"
#include "data/BonusSO.h"
#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/GameObject.h"
#include "engine/Haptics.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "engine/render/Draw2D.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "game/play/Player.h"
#include "game/shooting/BonusController.h"
#include "services/Feedback.h"
#include "services/SoundProvider.h"

CD_REGISTER_COMPONENT(PlayFeedback);

void PlayFeedback::Reflect(Engine::ClassBuilder<PlayFeedback>& b) {
  b.Field("_toast", &PlayFeedback::_toast)
      .Field("_toastGroup", &PlayFeedback::_toastGroup)
      .Field("_toastIcon", &PlayFeedback::_toastIcon)
      .Field("_toastText", &PlayFeedback::_toastText)
      .Field("_flash", &PlayFeedback::_flash)
      .Field("_stageClear", &PlayFeedback::_stageClear)
      .Field("_stageClearGroup", &PlayFeedback::_stageClearGroup)
      .Field("_toastSeconds", &PlayFeedback::_toastSeconds)
      .Field("_flashAlpha", &PlayFeedback::_flashAlpha)
      .Field("_flashSeconds", &PlayFeedback::_flashSeconds);
}

namespace {
void Play(SoundClip clip, float volume) {
  if (SoundProvider* sound = BaseCore::Controllers::SoundProvider.Get()) sound->PlaySound2D(clip, volume);
}
void SetActive(const Engine::Ref<Engine::GameObject>& ref, bool on) {
  if (Engine::GameObject* go = ref.Get()) go->SetActive(on);
}
// A pop-in scale: from 0.6 past 1 and back in `seconds`.
float PopScale(float t, float seconds) {
  // The clamp holds the scale at 1 once the pop is over, so Update can keep calling this while the
  // object shows; at t = 0 it gives 0.6.
  return 0.6f + 0.4f * Engine::Evaluate(Engine::Ease::OutBack, std::clamp(t / seconds, 0.0f, 1.0f), 2.2f);
}
}  // namespace

void PlayFeedback::OnEnable() {
  HideAll();
  BaseCore::Events::OnUpdateBonus.Subscribe(this, &PlayFeedback::UpdateBonus);
  BaseCore::Events::OnBossStart.Subscribe(this, &PlayFeedback::BossStart);
  BaseCore::Events::OnGameWin.Subscribe(this, &PlayFeedback::GameWin);
}

void PlayFeedback::OnDisable() {
  BaseCore::Events::OnUpdateBonus.Unsubscribe(this, &PlayFeedback::UpdateBonus);
  BaseCore::Events::OnBossStart.Unsubscribe(this, &PlayFeedback::BossStart);
  BaseCore::Events::OnGameWin.Unsubscribe(this, &PlayFeedback::GameWin);
  HideAll();
}

void PlayFeedback::HideAll() {
  // A negative timer means idle, so Update skips it and an effect cut off by a disable does not
  // resume on the next enable.
  _toastTime = _flashTime = _stageClearTime = -1;
  SetActive(_toast, false);
  SetActive(_stageClear, false);
  if (Engine::Image* flash = _flash.Get()) flash->gameObject()->SetActive(false);
}

std::string PlayFeedback::ToastText(const std::string& name, int newLevel) {
  std::string upper = name;
  // toupper is undefined for most negative values, which a plain char can hold, hence the cast to
  // unsigned char.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The level passed in counts from 0 and the text from 1: a newLevel of 2 reads LV 3, and a
  // negative one reads LV 1.
  return upper + "  LV " + std::to_string(std::max(0, newLevel) + 1);
}

void PlayFeedback::UpdateBonus(BaseCore::BonusType type, int currentLevel, int delta) {
  if (delta <= 0) return;
  // Stays null without a player or a matching controller; the toast then says POWER-UP and keeps
  // its last icon. If several match, the last one wins.
  const Data::BonusSO* bonus = nullptr;
  if (const Game::Player* player = BaseCore::Controllers::Player.Get())
    for (const auto& ref : player->_bonuses)
      if (const Game::BonusController* c = ref.Get(); c && c->Type() == type && c->Bonus()) bonus = c->Bonus();
  if (Engine::Label* text = _toastText.Get())
    text->SetText(ToastText(bonus ? bonus->Name() : "POWER-UP", currentLevel + delta));
  if (Engine::Image* icon = _toastIcon.Get(); icon && bonus && !bonus->Icon().empty()) {
    try {
      icon->sprite = Engine::Assets::Get<Engine::Sprite>(bonus->Icon());
    } catch (const Engine::DataError&) {
      // The toast still names it; the icon keeps its last picture.
    }
  }
  SetActive(_toast, true);
  // Restarts even in mid-toast, so a second gain replaces the text and gets the full time; Update
  // puts the alpha back to 1 if the fade had begun.
  _toastTime = 0;
  if (Engine::Image* flash = _flash.Get()) flash->gameObject()->SetActive(true);
  _flashTime = 0;
  Play(SoundClip::PowerUp, 0.7f);
  BaseCore::App::Vibrate(Engine::HapticKind::MediumImpact);
}

void PlayFeedback::BossStart() {
  Play(SoundClip::Boss, 0.7f);
  BaseCore::App::Vibrate(Engine::HapticKind::Warning);
  Feedback::Shake(0.35f);
}

void PlayFeedback::GameWin(bool lastStage) {
  Play(SoundClip::Win, 1.0f);
  BaseCore::App::Vibrate(Engine::HapticKind::Success);
  // The last stage has the win panel for its moment.
  if (lastStage) return;
  SetActive(_stageClear, true);
  _stageClearTime = 0;
}

void PlayFeedback::Update() {
  const float dt = Engine::Time::unscaledDeltaTime();
  if (_toastTime >= 0) {
    _toastTime += dt;
    if (Engine::GameObject* toast = _toast.Get()) {
      const float s = PopScale(_toastTime, 0.25f);
      toast->transform()->SetLocalScale(Engine::Vec3(s, s, 1));
    }
    // The last 0.3 s fade out: with _toastSeconds at 1.5 the fade starts at 1.2, and at 1.35 the
    // alpha is 0.5.
    const float fadeStart = _toastSeconds - 0.3f;
    if (Engine::CanvasGroup* group = _toastGroup.Get())
      group->alpha = _toastTime < fadeStart ? 1.0f : std::max(0.0f, 1.0f - (_toastTime - fadeStart) / 0.3f);
    if (_toastTime >= _toastSeconds) {
      _toastTime = -1;
      SetActive(_toast, false);
    }
  }
  if (_flashTime >= 0) {
    _flashTime += dt;
    const float k = std::max(0.0f, 1.0f - _flashTime / _flashSeconds);
    if (Engine::Image* flash = _flash.Get()) {
      // Squaring k makes the flash drop fast and then tail off: halfway through, k is 0.5 and the
      // alpha a quarter of _flashAlpha.
      flash->color.a = _flashAlpha * k * k;
      if (k <= 0) flash->gameObject()->SetActive(false);
    }
    if (k <= 0) _flashTime = -1;
  }
  if (_stageClearTime >= 0) {
    _stageClearTime += dt;
    if (Engine::GameObject* banner = _stageClear.Get()) {
      const float s = PopScale(_stageClearTime, 0.35f);
      banner->transform()->SetLocalScale(Engine::Vec3(s, s, 1));
    }
    // Full alpha comes at 0.15 s, before the 0.35 s pop ends; after that both values hold, as this
    // timer has no end of its own.
    if (Engine::CanvasGroup* group = _stageClearGroup.Get()) group->alpha = std::min(1.0f, _stageClearTime / 0.15f);
  }
}
