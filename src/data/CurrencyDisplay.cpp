/*
 * Turns changes of a currency into an animated number. OnEnable shows the current count and
 * subscribes; from then on UpdateAmount stores the range and arms _needUpdate, and Update converts
 * elapsed time into a fraction of that range and prints it through ShowCount. BounceButton runs
 * only when a count starts, and it finds the button's Jump through reflection the first time.
 */
#include "data/CurrencyDisplay.h"

#include <algorithm>
#include <typeindex>
#include <vector>

#include "common/ShortNumber.h"
#include "core/Controllers.h"
#include "engine/Assets.h"
#include "engine/DataError.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/render/Draw2D.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "services/SoundProvider.h"

namespace Data {

void CurrencyDisplay::Reflect(Engine::ClassBuilder<CurrencyDisplay>& b) {
  b.Field("_countText", &CurrencyDisplay::_countText)
      .Field("_icon", &CurrencyDisplay::_icon)
      .Field("_currency", &CurrencyDisplay::_currency)
      .Field("_updateCountDuration", &CurrencyDisplay::_updateCountDuration)
      .Field("_button", &CurrencyDisplay::_button, Engine::kMayBeEmpty)
      .Field("_countSound", &CurrencyDisplay::_countSound)
      .Field("_countSoundVolume", &CurrencyDisplay::_countSoundVolume);
}
CD_REGISTER_COMPONENT(CurrencyDisplay);

void CurrencyDisplay::OnEnable() {
  if (!_currency) {
    Engine::Log::Error("CurrencyDisplay on '" + gameObject()->Path() + "': no _currency to show");
    return;
  }
  // Equal start and end make no sound, yet they replace a range left from before the panel was
  // disabled. ShowCount then fills the label at once instead of at the next Update.
  UpdateAmount(_currency->Count(), _currency->Count());
  ShowCount(_currency->Count());
  if (Engine::Image* image = _icon.Get(); image && !_currency->Icon().empty()) {
    try {
      image->sprite = Engine::Assets::Get<Engine::Sprite>(_currency->Icon());
    } catch (const Engine::DataError& e) {
      // The count still shows; a missing icon is worth one line, not a stop.
      if (!_iconWarned) Engine::Log::Warning("CurrencyDisplay on '" + gameObject()->Path() + "': " + e.what());
      _iconWarned = true;
    }
  }
  // Reached only with a currency set, which is why OnDisable makes the same test before it
  // unsubscribes.
  _currency->onUpdate().Subscribe(this, &CurrencyDisplay::UpdateAmount);
}

void CurrencyDisplay::OnDisable() {
  if (_currency) _currency->onUpdate().Unsubscribe(this, &CurrencyDisplay::UpdateAmount);
}

void CurrencyDisplay::UpdateAmount(double start, double end) {
  // Stands before the early return below, so a gain during a running count still asks for its
  // sound.
  if (end > start && _countSound != SoundClip::None && isActiveAndEnabled())
    if (SoundProvider* sound = BaseCore::Controllers::SoundProvider.Get())
      sound->PlaySound2D(_countSound, _countSoundVolume);
  _startCount = start;
  _endCount = end;
  // With a one-second duration, a change from 110 to 120 arriving at 0.4 s leaves the clock alone:
  // the label continues from about 114 and reaches 120 when the second is over.
  if (_needUpdate) return;  // the running count carries on over the new range
  _updateTime = 0;
  _needUpdate = true;
  BounceButton();
}

void CurrencyDisplay::Update() {
  if (!_needUpdate) return;
  _updateTime += Engine::Time::deltaTime();
  float f;
  if (_updateTime > _updateCountDuration) {
    f = 1;
    _needUpdate = false;
  } else {
    // A zero duration gets here when no time has passed, for example with a delta of 0; the test
    // avoids dividing by zero and shows the end amount.
    f = _updateCountDuration > 0 ? _updateTime / _updateCountDuration : 1;
  }
  f = std::clamp(f, 0.0f, 1.0f);
  ShowCount(_startCount + (_endCount - _startCount) * f);
}

void CurrencyDisplay::ShowCount(double count) {
  if (Engine::Label* label = _countText.Get()) label->SetText(Toolbox::ShortNumber(static_cast<float>(count), 2));
}

void CurrencyDisplay::BounceButton() {
  Engine::GameObject* go = _button.Get();
  if (!go) return;
  if (!_jumpResolved) {
    // Set before the search, so a button without a Jump is searched and warned about once, not at
    // every count.
    _jumpResolved = true;
    std::vector<Engine::Component*> components;
    go->GetComponents(components);
    for (Engine::Component* c : components) {
      // typeid on the dereferenced pointer gives the concrete class of the component, which is
      // what the registry is asked for.
      const Engine::ClassInfo* cls = Engine::ClassRegistry::Find(std::type_index(typeid(*c)));
      const Engine::MethodInfo* m = cls ? cls->FindMethod("Jump") : nullptr;
      if (m && m->argKind == Engine::TypeKind::Custom) {
        _jumpTarget = c;
        _jump = m;
        _jumpClass = cls;
        break;
      }
    }
    if (!_jump)
      Engine::Log::Warning("CurrencyDisplay on '" + gameObject()->Path() + "': _button '" + go->Path() +
                           "' has no component with a Jump operation");
  }
  // The target is set together with _jump and _jumpClass, so a target that is still there means
  // both are valid.
  if (Engine::Component* c = _jumpTarget.Get()) _jump->invoke(_jumpClass->fromComponent(c), nullptr);
}

}  // namespace Data
