#pragma once
// One permanent upgrade in the menu's upgrades pop-up: shows its level and
// price, switches between its affordable and unaffordable looks as the
// currency changes, and buys a level when clicked (bind the button's click
// to OnClick). Refreshes on every change of the currency while enabled.
// A click the bank cannot cover buys nothing and does not vibrate; it says
// so: _refuseShake (the buy button) shakes sideways, the price flashes red
// for a moment, on real time, and the "Denied" sound plays.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace Engine {
class GameObject;
class Image;
class Label;
class Sprite;
class Transform;
}  // namespace Engine
namespace Data {
class UpgradeSO;
class CurrencySO;
}  // namespace Data

class UpgradeButton : public Engine::Component {
 public:
  Data::UpgradeSO* _upgrade = nullptr;
  Data::CurrencySO* _currency = nullptr;
  Engine::Ref<Engine::Label> _levelText;
  Engine::Ref<Engine::Label> _priceText;  // optional
  Engine::Ref<Engine::Image> _icon;       // optional: shows the currency's icon
  Engine::Ref<Engine::GameObject> _enablebGO;
  Engine::Ref<Engine::GameObject> _disabledGO;
  Engine::Ref<Engine::Transform> _refuseShake;  // optional: what shakes on a click the bank cannot cover

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // Handler of the currency's onUpdate (arguments not used).
  void UpdateVisuals(double oldCount, double count);
  // Buys one level (saved) and spends its price when the currency covers it;
  // otherwise Refuse().
  void OnClick();
  // The look of a click the bank cannot cover (nothing bought).
  void Refuse();

  static void Reflect(Engine::ClassBuilder<UpgradeButton>& b);

 private:
  Engine::Sprite* IconSprite();
  Engine::Sprite* _iconSprite = nullptr;
  bool _iconLooked = false;
  // Where the shaken transform and the price's colour rest, taken at the
  // first refusal (a second tap during a shake starts from rest again).
  Engine::Vec3 _shakeHome{0.0f};
  Engine::Color _priceColor{1, 1, 1, 1};
  bool _restKnown = false;
};
