#pragma once
// Fade-ins for interface elements: every time the component is enabled, its
// target (a picture, or a plain or rich-text label; none = the one on the
// same object) starts transparent in its own colour and fades to _endValue
// alpha over _duration seconds (the tween library's default ease, game time).
// Put one on a picture or label that should appear softly with its panel.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Reflection.h"
#include "engine/tween/Tween.h"

#include "engine/ui/Image.h"
#include "engine/ui/Label.h"

template <class Target> class AppearOfBase : public Engine::Component {
 public:
  Engine::Ref<Target> _target;
  float _endValue = 1;
  float _duration = 1.5f;

  void Awake() override {
    if (!_target) _target = GetComponent<Target>();
    if (Target* t = _target.Get()) _defaultColor = t->color;
  }

  void OnEnable() override { OnShow(); }

  void OnShow() {
    Target* t = _target.Get();
    if (!t) return;
    Engine::Tween::Kill(t);
    Engine::Color c = _defaultColor;
    c.a = 0;
    t->color = c;
    Engine::Tween::Fade(t, _endValue, _duration);
  }

 protected:
  template <class T> static void ReflectFields(Engine::ClassBuilder<T>& b) {
    b.Field("_target", &T::_target, Engine::kMayBeEmpty)
        .Field("_endValue", &T::_endValue)
        .Field("_duration", &T::_duration);
  }
  Engine::Color _defaultColor;
};

class AppearOfImage final : public AppearOfBase<Engine::Image> {
 public:
  static void Reflect(Engine::ClassBuilder<AppearOfImage>& b) { ReflectFields(b); }
};

// Our labels carry plain and rich text alike; the two names let designer
// data say which kind of text it fades.
class AppearOfText final : public AppearOfBase<Engine::Label> {
 public:
  static void Reflect(Engine::ClassBuilder<AppearOfText>& b) { ReflectFields(b); }
};

class AppearOfRichText final : public AppearOfBase<Engine::Label> {
 public:
  static void Reflect(Engine::ClassBuilder<AppearOfRichText>& b) { ReflectFields(b); }
};
