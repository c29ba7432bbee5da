// Easing curves for tweens: f(0) = 0 and f(1) = 1, in between the usual
// shapes (back and elastic curves leave [0, 1] on the way).
#pragma once
#include "platform/assets/fields.h"

namespace rt {

enum class Ease {
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};

// The overshoot of the back curves.
inline constexpr float kBackOvershoot = 1.70158f;
// What a tween uses unless told otherwise.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

// The eased value of t in [0, 1]; t outside is clamped.
float easeValue(Ease ease, float t);

} // namespace rt

RT_ENUM_NAMES(rt::Ease, "Linear", "InSine", "OutSine", "InOutSine", "InQuad", "OutQuad", "InOutQuad", "InCubic",
              "OutCubic", "InOutCubic", "InQuart", "OutQuart", "InOutQuart", "InQuint", "OutQuint", "InOutQuint",
              "InExpo", "OutExpo", "InOutExpo", "InCirc", "OutCirc", "InOutCirc", "InBack", "OutBack", "InOutBack",
              "InElastic", "OutElastic", "InOutElastic", "InBounce", "OutBounce", "InOutBounce")
