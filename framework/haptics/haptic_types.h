// The feedback vocabulary and the Android numbers it maps to.
#pragma once
#include "platform/math/color.h"
#include "platform/ui/rect.h"
#include <memory>
#include <string>

namespace rt {
class Sprite;
}

namespace TolvarLib {

enum class HapticFeedbackType : int {
    FeedbackLight = 0,
    FeedbackMedium = 1,
    FeedbackHeavy = 2,
    FeedbackSuccess = 3,
    FeedbackWarning = 4,
    FeedbackError = 5,
    FeedbackSelection = 6,
};
// "FeedbackLight", ...; the decimal number for values outside the enumeration.
std::string hapticFeedbackTypeName(HapticFeedbackType type);

enum class VibrationEffectID : int { DefaultAmplitude = -1, EffectClick = 0, EffectDoubleClick = 1, EffectTick = 2, EffectHeavyClick = 5 };

enum class AmplitudeValues : int { Default = 30, Selection = 15, Light = 50, Medium = 150, Heavy = 250 };

// One accepted feedback: when it was sent, and how the debug overlay shows it.
class HapticFeedbackData {
public:
    explicit HapticFeedbackData(HapticFeedbackType type);
    bool isComplete() const;

    // One square of the debug overlay: screen pixels from the top-left corner.
    struct DebugSquare {
        rt::Rect rect;
        std::shared_ptr<rt::Sprite> texture;  // null: a plain square
        rt::Color color;
    };
    // The record as the index-th square from the left, 100 pixels wide at its
    // start and shrinking to its centre over its lifetime, tinted with its colour.
    DebugSquare debug(int index, std::shared_ptr<rt::Sprite> debugTexture) const;

    HapticFeedbackType type;
    float startTime;
    float lifeTime;
    rt::Color color;
};

} // namespace TolvarLib
