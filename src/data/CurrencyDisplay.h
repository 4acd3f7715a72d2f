#pragma once
// Shows one currency's count on a label, next to the currency's icon, and
// counts smoothly from the old to the new amount whenever the currency
// changes. Lives on the coin counters of the menu and play panels.
//
// While enabled it listens on the currency's onUpdate. A change while a count
// is running retargets it (new start and end, same clock), so a burst of
// block hits ends one duration after the first of them, on the last amount.
// When a count starts, the optional button (a springy button with a
// reflected "Jump" operation) bounces. Every gain plays `_countSound` (none
// by default; the play panel's counter chimes a coin), which the sound
// provider's cool-down keeps to a few a second.
#include "data/CurrencySO.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "services/SoundClip.h"

namespace Engine {
class GameObject;
class Image;
class Label;
}  // namespace Engine

namespace Data {

class CurrencyDisplay : public Engine::Component {
 public:
  // Handler of the currency's onUpdate; also called with the current count
  // when enabled.
  virtual void UpdateAmount(double start, double end);

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  bool IsCounting() const { return _needUpdate; }

  static void Reflect(Engine::ClassBuilder<CurrencyDisplay>& b);

 private:
  void ShowCount(double count);
  void BounceButton();

  Engine::Ref<Engine::Label> _countText;
  Engine::Ref<Engine::Image> _icon;
  CurrencySO* _currency = nullptr;
  float _updateCountDuration = 1;
  Engine::Ref<Engine::GameObject> _button;  // optional
  SoundClip _countSound = SoundClip::None;
  float _countSoundVolume = 0.25f;
  bool _needUpdate = false;
  double _startCount = 0;
  double _endCount = 0;
  float _updateTime = 0;

  // The button's Jump, found once.
  Engine::Ref<Engine::Component> _jumpTarget;
  const Engine::MethodInfo* _jump = nullptr;
  const Engine::ClassInfo* _jumpClass = nullptr;
  bool _jumpResolved = false;
  bool _iconWarned = false;
};

}  // namespace Data
