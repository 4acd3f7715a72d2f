/*
 * Sells one upgrade for one currency and shows its level, price and icon. While enabled it listens
 * to the currency's update event, and UpdateVisuals redraws from the current data. OnClick either
 * refuses with a sound, a shake and a red price, or buys, counts the spending and vibrates; it
 * does not redraw by itself but leaves that to the event. With the upgrade or currency unset,
 * clicks and redraws do nothing.
 */
#include "ui/UpgradeButton.h"

#include <cstdio>

#include "common/ShortNumber.h"
#include "core/Controllers.h"
#include "data/CurrencySO.h"
#include "data/DataManager.h"
#include "data/UpgradeSO.h"
#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Transform.h"
#include "engine/render/Draw2D.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "services/SoundClip.h"
#include "services/SoundProvider.h"
#include "services/VibrationProvider.h"

CD_REGISTER_COMPONENT(UpgradeButton);

void UpgradeButton::Reflect(Engine::ClassBuilder<UpgradeButton>& b) {
  b.Field("_upgrade", &UpgradeButton::_upgrade, Engine::kMayBeEmpty)
      .Field("_currency", &UpgradeButton::_currency, Engine::kMayBeEmpty)
      .Field("_levelText", &UpgradeButton::_levelText)
      .Field("_priceText", &UpgradeButton::_priceText, Engine::kMayBeEmpty)
      .Field("_icon", &UpgradeButton::_icon, Engine::kMayBeEmpty)
      .Field("_enablebGO", &UpgradeButton::_enablebGO)
      .Field("_disabledGO", &UpgradeButton::_disabledGO)
      .Field("_refuseShake", &UpgradeButton::_refuseShake, Engine::kMayBeEmpty)
      .Method("OnClick", &UpgradeButton::OnClick);
}

void UpgradeButton::Awake() {
  if (!_upgrade || !_currency)
    Engine::Log::Warning("UpgradeButton on '" + gameObject()->Path() + "': " + (_upgrade ? "_currency" : "_upgrade") +
                         " is not set; the button stays idle");
}

void UpgradeButton::OnEnable() {
  if (_currency) _currency->onUpdate().Subscribe(this, &UpgradeButton::UpdateVisuals);
  // Changes made while the button was disabled were not heard, so it redraws here; UpdateVisuals
  // ignores the two numbers.
  UpdateVisuals(0, 0);
}

void UpgradeButton::OnDisable() {
  if (_currency) _currency->onUpdate().Unsubscribe(this, &UpgradeButton::UpdateVisuals);
}

void UpgradeButton::UpdateVisuals(double, double) {
  if (!_upgrade || !_currency) return;
  if (Engine::Label* level = _levelText.Get()) {
    char text[16];
    std::snprintf(text, sizeof(text), "%d", _upgrade->Level());
    level->SetText(text);
  }
  if (Engine::Label* price = _priceText.Get()) {
    price->SetText(Toolbox::ShortNumber(_upgrade->Price(), 2));
    // The same comparison as in OnClick, so a balance equal to the price is enough in both.
    const bool affordable = _currency->Count() >= _upgrade->Price();
    if (Engine::GameObject* on = _enablebGO.Get()) on->SetActive(affordable);
    if (Engine::GameObject* off = _disabledGO.Get()) off->SetActive(!affordable);
  }
  if (Engine::Image* icon = _icon.Get()) icon->sprite = IconSprite();
}

Engine::Sprite* UpgradeButton::IconSprite() {
  // The currency names its icon; look it up once, and say so once if the
  // designer data names a sprite that does not exist.
  if (!_iconLooked) {
    // Set before the lookup, so a throw does not lead to another try on the next redraw.
    _iconLooked = true;
    const std::string& name = _currency->Icon();
    if (!name.empty()) {
      try {
        _iconSprite = Engine::Assets::Get<Engine::Sprite>(name);
      } catch (const Engine::DataError& e) {
        Engine::Log::Warning("UpgradeButton '" + gameObject()->name() + "': icon of currency '" +
                             _currency->ItemName() + "': " + e.what());
      }
    }
  }
  return _iconSprite;
}

void UpgradeButton::OnClick() {
  if (!_upgrade || !_currency) return;
  if (_currency->Count() < _upgrade->Price()) {
    Refuse();
    return;
  }
  // Kept from before the purchase, because Price() may differ once the level has risen; the
  // spending count must use the price paid.
  const float price = _upgrade->Price();
  if (Data::DataManager* data = BaseCore::Controllers::Data.Get()) {
    // The level and the coins change together, whatever ends the process.
    if (!data->BuyUpgrade(*_upgrade, *_currency)) return;
  } else {
    // The level goes up first, so whoever the coin change notifies already reads the new one.
    _upgrade->AddLevel(1, true);
    _currency->AddCoins(-price, Data::CoinChange::Save | Data::CoinChange::Notify);
  }
  Data::DataManager::CountSpentOnUpgrade(price);
  VibrationProvider::Vibrate(VibrationProvider::VibrationType::Pop);
}

void UpgradeButton::Refuse() {
  if (SoundProvider* sound = BaseCore::Controllers::SoundProvider.Get()) sound->PlaySound2D(SoundClip::Denied, 0.6f);
  Engine::Transform* shaken = _refuseShake.Get();
  Engine::Label* price = _priceText.Get();
  // Rest position and colour are taken on the first refusal only; a later click may come
  // mid-shake, when the current values are displaced.
  if (!_restKnown) {
    if (shaken) _shakeHome = shaken->localPosition();
    if (price) _priceColor = price->color;
    _restKnown = true;
  }
  if (shaken) {
    Engine::Tween::Kill(shaken);
    shaken->SetLocalPosition(_shakeHome);
    // Each offset is measured from home, not from the previous one, and the final 0 ends at rest:
    // five moves of 0.045 s, 0.225 s in all.
    Engine::TweenSequence shake = Engine::Tween::NewSequence();
    // A quick no-no-no, dying down.
    for (float dx : {22.0f, -18.0f, 12.0f, -6.0f, 0.0f})
      shake.Append(Engine::Tween::LocalMove(shaken, _shakeHome + Engine::Vec3(dx, 0, 0), 0.045f));
    shake.SetUpdate(true);
  }
  if (price) {
    Engine::Tween::Kill(price);
    // Alpha is kept from the resting colour; the red holds for 0.15 s, then fades back over 0.35
    // s.
    price->color = Engine::Color(1.0f, 0.35f, 0.37f, _priceColor.a);
    Engine::Tween::ColorTo(price, _priceColor, 0.35f)->SetDelay(0.15f)->SetUpdate(true);
  }
}
