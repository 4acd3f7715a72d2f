// Tweens of rendering colours: renderers' colour overrides and materials.
#include "engine/render/Material.h"
#include "engine/render/Renderers.h"
#include "engine/tween/Tween.h"

namespace Engine {

namespace {
// Red, green, blue and alpha travel as x, y, z and w; C must undo exactly this order.
Vec4 V(const Color& c) { return {c.r, c.g, c.b, c.a}; }
Color C(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }

// The cast is unchecked, so an accessor may only be paired with targets of its own T, as the
// overloads below do.
template <class T> Vec4 GetColor(Object* o) { return V(static_cast<T*>(o)->GetColor()); }
template <class T> void SetColor(Object* o, const Vec4& v) { static_cast<T*>(o)->SetColor(C(v)); }
// Alpha only: red, green and blue are read back on every step so that a
// colour change made during the fade is kept.
template <class T> Vec4 GetAlpha(Object* o) { return {static_cast<T*>(o)->GetColor().a, 0, 0, 0}; }
// The alpha travels in x, the one component a tween of one dimension changes.
template <class T> void SetAlpha(Object* o, const Vec4& v) {
  T* t = static_cast<T*>(o);
  t->SetColor(t->GetColor().WithAlpha(v.x));
}

// Tweens keep a pointer to their accessor, so these live at file scope and outlast each tween.
const detail::TweenAccessor kMeshColor{4, &GetColor<MeshRenderer>, &SetColor<MeshRenderer>};
const detail::TweenAccessor kSpriteColor{4, &GetColor<SpriteRenderer>, &SetColor<SpriteRenderer>};
const detail::TweenAccessor kMaterialColor{4, &GetColor<Material>, &SetColor<Material>};
const detail::TweenAccessor kMeshAlpha{1, &GetAlpha<MeshRenderer>, &SetAlpha<MeshRenderer>};
const detail::TweenAccessor kSpriteAlpha{1, &GetAlpha<SpriteRenderer>, &SetAlpha<SpriteRenderer>};
const detail::TweenAccessor kMaterialAlpha{1, &GetAlpha<Material>, &SetAlpha<Material>};
}  // namespace

// The start colour is not read here but at the first step of the tween, after a delay if one is
// set.
TweenHandle Tween::ColorTo(MeshRenderer* t, const Color& to, float d) {
  return detail::StartTween(t, &kMeshColor, V(to), d);
}
TweenHandle Tween::ColorTo(SpriteRenderer* t, const Color& to, float d) {
  return detail::StartTween(t, &kSpriteColor, V(to), d);
}
// The target is the material itself, not one renderer that uses it.
TweenHandle Tween::ColorTo(Material* t, const Color& to, float d) {
  return detail::StartTween(t, &kMaterialColor, V(to), d);
}
// The goal is packed the way GetAlpha packs the current value: alpha in x, the rest 0.
TweenHandle Tween::Fade(MeshRenderer* t, float a, float d) {
  return detail::StartTween(t, &kMeshAlpha, Vec4(a, 0, 0, 0), d);
}
TweenHandle Tween::Fade(SpriteRenderer* t, float a, float d) {
  return detail::StartTween(t, &kSpriteAlpha, Vec4(a, 0, 0, 0), d);
}
TweenHandle Tween::Fade(Material* t, float a, float d) {
  return detail::StartTween(t, &kMaterialAlpha, Vec4(a, 0, 0, 0), d);
}

}  // namespace Engine
