#pragma once
// Easing curves of the tween library. Evaluate maps the normalised time of a
// tween (0..1) to its progress; every curve gives exactly 0 at t <= 0 and
// exactly 1 at t >= 1, so a tween always lands on its end value. Back and
// elastic curves overshoot in between (back by `overshoot`, 1.70158 by
// default, about 10 %).
namespace Engine {

struct EnumInfo;

enum class Ease {
  Linear = 0,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InBack,
  OutBack,
  InOutBack,
  InElastic,
  OutElastic,
  InOutElastic,
  InBounce,
  OutBounce,
  InOutBounce,
};
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutBounce) + 1;
inline constexpr float kDefaultOvershoot = 1.70158f;

// Designer data names eases as written above ("OutBack").
const EnumInfo& DescribeEnum(Ease);

float Evaluate(Ease ease, float t, float s = kDefaultOvershoot);

}  // namespace Engine
