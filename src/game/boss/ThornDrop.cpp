/*
 * Runs one timed fall at a time. Drop stores the landing point, height and duration and lifts the
 * block, then each Update shortens the time left and has PlaceAt set block and shadow from it,
 * until the landing effects end the fall.
 */
#include "game/boss/ThornDrop.h"

#include <algorithm>

#include "core/Controllers.h"
#include "engine/GameObject.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "services/Feedback.h"
#include "services/SoundProvider.h"

namespace Game {

CD_REGISTER_COMPONENT(ThornDrop);

void ThornDrop::Awake() {
  if (Engine::Transform* shadow = _shadow.Get()) _shadowScale = shadow->localScale();
}

void ThornDrop::Drop(const Engine::Vec3& landing, float height, float seconds) {
  _landing = landing;
  _height = std::max(height, 0.0f);
  // The floor keeps the division in Update valid and leaves _left above zero, so even a zero
  // duration still gets its landing effects.
  _time = std::max(seconds, 1e-3f);
  _left = _time;
  if (Engine::Transform* shadow = _shadow.Get()) shadow->gameObject()->SetActive(true);
  PlaceAt(_height);
}

void ThornDrop::PlaceAt(float height) {
  Engine::Transform* block = transform()->parent();
  if (!block) return;
  block->SetPosition(_landing + Engine::Vec3(0, height, 0));
  if (Engine::Transform* shadow = _shadow.Get()) {
    // On the track whatever the height; small and faint high up.
    const float t = _height > 0 ? 1.0f - height / _height : 1.0f;
    shadow->SetPosition(_landing + Engine::Vec3(0, 0.02f, 0));
    shadow->SetLocalScale(_shadowScale * (0.35f + 0.65f * t));
  }
}

void ThornDrop::Update() {
  if (_left <= 0) return;
  _left = std::max(0.0f, _left - Engine::Time::deltaTime());
  const float t = 1.0f - _left / _time;
  // Height lost grows with the square of t: halfway through the time, 1 - 0.25 leaves 75% of the
  // height.
  PlaceAt(_height * (1.0f - t * t));
  if (_left > 0) return;
  if (Engine::Transform* shadow = _shadow.Get()) shadow->gameObject()->SetActive(false);
  Feedback::Shake(0.12f);
  if (SoundProvider* sound = BaseCore::Controllers::SoundProvider.Get()) sound->PlaySound2D(SoundClip::ThornLand, 0.8f);
}

}  // namespace Game
