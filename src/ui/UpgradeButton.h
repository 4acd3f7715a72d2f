#pragma once
// One permanent upgrade in the menu's upgrades pop-up: shows its level and
// price, switches between its affordable and unaffordable looks as the
// currency changes, and buys a level when clicked (bind the button's click
// to OnClick). Refreshes on every change of the currency while enabled.
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Reflection.h"

namespace Engine {
class GameObject;
class Image;
class Label;
class Sprite;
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

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  // Handler of the currency's onUpdate (arguments not used).
  void UpdateVisuals(double oldCount, double count);
  // Buys one level (saved) and spends its price when the currency covers it.
  void OnClick();
  // Coins spent on upgrades through these buttons since start-up (for
  // --stats: the bank's balance of a bot run).
  static double CoinsSpent() { return s_coinsSpent; }

  static void Reflect(Engine::ClassBuilder<UpgradeButton>& b);

 private:
  static inline double s_coinsSpent = 0;
  Engine::Sprite* IconSprite();
  Engine::Sprite* _iconSprite = nullptr;
  bool _iconLooked = false;
};
