// The entry point of haptic feedback: it honours its switch, keeps a record
// of every feedback it accepts and hands the kind to the Android bridge.
// With a progress record set, the switch starts from its saved disableHaptic
// flag, so a player who turned vibration off is not buzzed.
#pragma once
#include "framework/core/singleton.h"
#include "framework/data/data_so.h"
#include "framework/haptics/haptic_types.h"
#include "platform/ui/sprite.h"
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace TolvarLib {

// Feedback kinds sent during the run, by name (the run summary lists them).
struct HapticRunState final : rt::FrameSystem {
    std::map<std::string, int> sent;
    static HapticRunState& get() { return rt::Runtime::current().system<HapticRunState>(); }
};

class HapticManager : public BaseSingleton<HapticManager> {
public:
    static void Feedback(HapticFeedbackType type);
    void feedback(HapticFeedbackType type);
    bool isSupport() const;
    void enable() {}
    void disable() {}
    bool isActive() const { return _isActive; }
    void setActive(bool active) { _isActive = active; }
    const std::vector<HapticFeedbackData>& lastFeedbacks() const { return _lastFeedbacks; }

    void awake() override;
    // With _debug on, the feedbacks still under way are drawn as squares over
    // the screen (HapticFeedbackData::debug), in _debugTexture when it is set;
    // with _debug off nothing is drawn.
    void lateUpdate() override;
    void onDestroy() override;

    bool _isActive = true;
    bool _debug = false;
    std::shared_ptr<rt::Sprite> _debugTexture;  // a sprite asset: the toolkit draws sprites
    std::shared_ptr<DataSO> _dataSO;
    FIELDS(_isActive, _debug, _debugTexture, _dataSO)

private:
    void drawDebug(const std::vector<HapticFeedbackData::DebugSquare>& squares);
    std::vector<HapticFeedbackData> _lastFeedbacks;
    rt::Ref<rt::GameObject> _debugCanvas;
};

} // namespace TolvarLib
