// Tweens of interface elements: anchored positions, colours and alphas.
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"

namespace Engine {

namespace {
// Reads a colour as four floats. The cast is unchecked and holds only because each function at the
// end pairs an accessor with the target type it was built for.
template <class G> Vec4 GetColor(Object* o) {
  const Color& c = static_cast<G*>(o)->color;
  return {c.r, c.g, c.b, c.a};
}
template <class G> void SetColor(Object* o, const Vec4& v) { static_cast<G*>(o)->color = Color(v.x, v.y, v.z, v.w); }
// Alpha tweens use only the fourth float, so red, green and blue stay as
// they are even if something else changes them during the fade.
template <class G> Vec4 GetAlpha(Object* o) { return {static_cast<G*>(o)->color.a, 0, 0, 0}; }
// The alpha travels in the first component, although it is the fourth float of the colour: a fade
// to 0.3 arrives as (0.3, 0, 0, 0) and writes 0.3 to color.a.
template <class G> void SetAlpha(Object* o, const Vec4& v) { static_cast<G*>(o)->color.a = v.x; }

// The leading number matches how many components carry data: 2 for a position, 4 for a colour, 1
// for an alpha. Tweens receive the address of these constants, so they sit at namespace scope and
// outlive the call that starts a tween.
const detail::TweenAccessor kAnchorPos{
    2, [](Object* o) { return Vec4(static_cast<RectTransform*>(o)->anchoredPosition, 0, 0); },
    [](Object* o, const Vec4& v) { static_cast<RectTransform*>(o)->anchoredPosition = Vec2(v); }};
const detail::TweenAccessor kImageColor{4, &GetColor<Image>, &SetColor<Image>};
const detail::TweenAccessor kLabelColor{4, &GetColor<Label>, &SetColor<Label>};
const detail::TweenAccessor kImageAlpha{1, &GetAlpha<Image>, &SetAlpha<Image>};
const detail::TweenAccessor kLabelAlpha{1, &GetAlpha<Label>, &SetAlpha<Label>};
const detail::TweenAccessor kGroupAlpha{1, [](Object* o) { return Vec4(static_cast<CanvasGroup*>(o)->alpha, 0, 0, 0); },
                                        [](Object* o, const Vec4& v) { static_cast<CanvasGroup*>(o)->alpha = v.x; }};

Vec4 V(const Color& c) { return {c.r, c.g, c.b, c.a}; }
}  // namespace

// The last two components are padding that the setter drops with Vec2(v).
TweenHandle Tween::AnchorPos(RectTransform* t, const Vec2& to, float d) {
  return detail::StartTween(t, &kAnchorPos, Vec4(to, 0, 0), d);
}
TweenHandle Tween::ColorTo(Image* t, const Color& to, float d) { return detail::StartTween(t, &kImageColor, V(to), d); }
TweenHandle Tween::ColorTo(Label* t, const Color& to, float d) { return detail::StartTween(t, &kLabelColor, V(to), d); }
TweenHandle Tween::Fade(Image* t, float a, float d) { return detail::StartTween(t, &kImageAlpha, Vec4(a, 0, 0, 0), d); }
TweenHandle Tween::Fade(Label* t, float a, float d) { return detail::StartTween(t, &kLabelAlpha, Vec4(a, 0, 0, 0), d); }
TweenHandle Tween::Fade(CanvasGroup* t, float a, float d) {
  return detail::StartTween(t, &kGroupAlpha, Vec4(a, 0, 0, 0), d);
}

}  // namespace Engine
