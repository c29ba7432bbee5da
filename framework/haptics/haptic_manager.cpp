/*
 * Takes feedback requests, drops them while the switch is off, and otherwise records each one,
 * counts it by name and hands its number to the Android bridge.
 */
#include "framework/haptics/haptic_manager.h"
#include "framework/haptics/android_vibration_engine.h"
#include "platform/assets/type_registry.h"

RT_REGISTER_COMPONENT_AS(TolvarLib::HapticManager, "HapticManager")

namespace TolvarLib {

std::string hapticFeedbackTypeName(HapticFeedbackType type) {
    // Indexed by the enumeration's values, so the order must match them and a new kind needs its
    // name here and a larger bound below.
    static const char* const names[] = {"FeedbackLight",   "FeedbackMedium", "FeedbackHeavy",    "FeedbackSuccess",
                                        "FeedbackWarning", "FeedbackError",  "FeedbackSelection"};
    auto i = static_cast<unsigned>(static_cast<int>(type));
    return i < 7u ? names[i] : std::to_string(static_cast<int>(type));
}

HapticFeedbackData::HapticFeedbackData(HapticFeedbackType t) : type(t), startTime(rt::Time::time()) {
    switch (t) {
    case HapticFeedbackType::FeedbackLight: lifeTime = 0.25f; color = rt::Color(0, 1, 0, 1); break;
    case HapticFeedbackType::FeedbackMedium: lifeTime = 0.35f; color = rt::Color(1, 235.0f / 255.0f, 4.0f / 255.0f, 1); break;
    case HapticFeedbackType::FeedbackHeavy: lifeTime = 0.45f; color = rt::Color(1, 0, 0, 1); break;
    // Success, warning, error and selection share this look: white for one second.
    default: lifeTime = 1.0f; color = rt::Color(1, 1, 1, 1); break;
    }
}

bool HapticFeedbackData::isComplete() const { return rt::Time::time() - startTime > lifeTime; }

void HapticManager::Feedback(HapticFeedbackType type) {
    // Without an instance the request is dropped silently.
    if (HapticManager* m = instance()) m->feedback(type);
}

void HapticManager::awake() {
    // Read once on creation; a later change of the saved flag does not reach the switch by itself.
    if (_dataSO) _isActive = !_dataSO->disableHaptic;
}

void HapticManager::feedback(HapticFeedbackType type) {
    if (!_isActive) return;
    // Recorded before the bridge is called, so the list and the count show accepted requests, not
    // confirmed vibrations.
    _lastFeedbacks.emplace_back(type);
    ++HapticRunState::get().sent[hapticFeedbackTypeName(type)];
    HapticAndroidInterface::vornHapticFeedeback(static_cast<int>(type));
}

bool HapticManager::isSupport() const { return HapticAndroidInterface::vornHapticIsSupport(); }

} // namespace TolvarLib
