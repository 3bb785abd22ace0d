// Easing curves: map a tween's linear progress t in [0, 1] to the eased
// progress. Every curve gives 0 at t = 0 and 1 at t = 1; Back and Elastic
// overshoot in between. The default ease of a tween is OutQuad.
#pragma once

namespace eng {

enum class Ease {
    Linear,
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

// The eased progress of `t` (clamped to [0, 1]).
float Evaluate(Ease ease, float t);

}  // namespace eng
