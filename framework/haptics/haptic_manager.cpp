/*
 * Passes haptic requests to the Android bridge and can draw them as shrinking squares. A request
 * enters through Feedback, which forwards it to the live instance; an active manager records it,
 * counts it by name in the run state and sends its number on. Each late update turns the records
 * still running into squares, and drawDebug fits a set of reused images to them. Records are
 * stamped and aged by the same clock, rt::Time.
 */
#include "framework/haptics/haptic_manager.h"
#include "framework/haptics/android_vibration_engine.h"
#include "platform/assets/type_registry.h"
#include "platform/scene/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include <algorithm>

RT_REGISTER_COMPONENT_AS(TolvarLib::HapticManager, "HapticManager")

namespace TolvarLib {

std::string hapticFeedbackTypeName(HapticFeedbackType type) {
    static const char* const names[] = {"FeedbackLight",   "FeedbackMedium", "FeedbackHeavy",    "FeedbackSuccess",
                                        "FeedbackWarning", "FeedbackError",  "FeedbackSelection"};
    // The unsigned cast lets one comparison reject both ends: -1 turns into 4294967295, fails the
    // test and comes out as "-1".
    auto i = static_cast<unsigned>(static_cast<int>(type));
    return i < 7u ? names[i] : std::to_string(static_cast<int>(type));
}

HapticFeedbackData::HapticFeedbackData(HapticFeedbackType t) : type(t), startTime(rt::Time::time()) {
    switch (t) {
    case HapticFeedbackType::FeedbackLight: lifeTime = 0.25f; color = rt::Color(0, 1, 0, 1); break;
    case HapticFeedbackType::FeedbackMedium: lifeTime = 0.35f; color = rt::Color(1, 235.0f / 255.0f, 4.0f / 255.0f, 1); break;
    case HapticFeedbackType::FeedbackHeavy: lifeTime = 0.45f; color = rt::Color(1, 0, 0, 1); break;
    default: lifeTime = 1.0f; color = rt::Color(1, 1, 1, 1); break;
    }
}

bool HapticFeedbackData::isComplete() const { return rt::Time::time() - startTime > lifeTime; }

HapticFeedbackData::DebugSquare HapticFeedbackData::debug(int index, std::shared_ptr<rt::Sprite> debugTexture) const {
    // A light feedback 0.125 s old has p = 0.5 and inset 25, so at index 1 it is a 50 by 50 square
    // at (125, 25).
    const float p = std::clamp((rt::Time::time() - startTime) / lifeTime, 0.0f, 1.0f);
    const float inset = 50 * p;
    return {rt::Rect(inset + 100.0f * float(index), inset, 100 - 2 * inset, 100 - 2 * inset), std::move(debugTexture), color};
}

void HapticManager::Feedback(HapticFeedbackType type) {
    if (HapticManager* m = instance()) m->feedback(type);
}

void HapticManager::awake() {
    if (_dataSO) _isActive = !_dataSO->disableHaptic;
}

void HapticManager::feedback(HapticFeedbackType type) {
    // A request refused here leaves no record and no count.
    if (!_isActive) return;
    _lastFeedbacks.emplace_back(type);
    ++HapticRunState::get().sent[hapticFeedbackTypeName(type)];
    HapticAndroidInterface::vornHapticFeedeback(static_cast<int>(type));
}

void HapticManager::lateUpdate() {
    // With _debug off but a canvas made earlier, the pass goes on with an empty list, which hides
    // the squares still showing.
    if (!_debug && !_debugCanvas) return;
    std::vector<HapticFeedbackData::DebugSquare> squares;
    // The index is the count so far, so finished records leave no gap in the row.
    if (_debug)
        for (const HapticFeedbackData& d : _lastFeedbacks)
            if (!d.isComplete()) squares.push_back(d.debug(int(squares.size()), _debugTexture));
    drawDebug(squares);
}

void HapticManager::drawDebug(const std::vector<HapticFeedbackData::DebugSquare>& squares) {
    if (!_debugCanvas) {
        if (squares.empty()) return;
        rt::GameObject& root = rt::GameObject::create("HapticDebug");
        auto& canvas = root.addComponent<rt::Canvas>();
        canvas.setScaleMode(rt::CanvasScaleMode::ConstantPixelSize);
        canvas.setSortingOrder(32000);  // over every screen
        _debugCanvas = &root;
    }
    rt::Transform& parent = _debugCanvas->transform();
    // Children are added but not removed here; the loop below switches off those beyond the
    // current count.
    while (int(parent.childCount()) < int(squares.size())) {
        rt::GameObject& g = rt::GameObject::create("Feedback");
        g.transform().setParent(&parent, false);
        auto& rect = g.addComponent<rt::RectTransform>();
        rect.setAnchors({0, 1}, {0, 1});  // the top-left corner, as the squares are measured
        rect.setPivot({0, 1});
        g.addComponent<rt::Image>().setRaycastTarget(false);
    }
    for (int i = 0; i < int(parent.childCount()); ++i) {
        rt::GameObject& g = parent.getChild(i)->gameObject();
        const bool shown = i < int(squares.size());
        g.setActive(shown);
        if (!shown) continue;
        const HapticFeedbackData::DebugSquare& s = squares[size_t(i)];
        auto* rect = g.getComponent<rt::RectTransform>();
        // y is negated because squares measure downwards and anchored positions upwards.
        rect->setAnchoredPosition({s.rect.x, -s.rect.y});
        rect->setSizeDelta({s.rect.width, s.rect.height});
        auto* image = g.getComponent<rt::Image>();
        image->setSprite(s.texture);
        image->setColor(s.color);
    }
}

void HapticManager::onDestroy() {
    // drawDebug does not parent the canvas to this object, so it is destroyed separately; the
    // reference is null if nothing was drawn.
    if (rt::GameObject* canvas = _debugCanvas.get()) rt::destroy(*canvas);
}

bool HapticManager::isSupport() const { return HapticAndroidInterface::vornHapticIsSupport(); }

} // namespace TolvarLib
