/*
 * Drives a test screen: hidden objects are switched off at start and then shown or hidden by
 * touches and a key, log events become lines in a window, and button handlers start the next scene
 * or request haptics. The log listener is added in awake and removed in onDestroy.
 */
#include "game/tools/ui_manager_test.h"

#include "framework/core/listener_helpers.h"
#include "framework/haptics/haptic_manager.h"
#include "platform/assets/type_registry.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/scene_loading/scene_loader.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_actions.h"

RT_REGISTER_COMPONENT(UIManagerTest)
RT_UI_METHOD(UIManagerTest, startGame)
RT_UI_METHOD(UIManagerTest, hapticLow)
RT_UI_METHOD(UIManagerTest, hapticMid)
RT_UI_METHOD(UIManagerTest, hapticHigh)
RT_UI_METHOD(UIManagerTest, hapticError)
RT_UI_METHOD(UIManagerTest, hapticWarn)
RT_UI_METHOD(UIManagerTest, hapticSuccess)

using TolvarLib::HapticFeedbackType;
using TolvarLib::HapticManager;

namespace {
void feedback(HapticFeedbackType type) {
    // Without a haptic manager the request is dropped.
    if (HapticManager* m = HapticManager::instance()) m->feedback(type);
}
} // namespace

void UIManagerTest::awake() {
    TolvarLib::addListener(*this, LOG_EVENT, TolvarLib::EventHandler<std::string>(this, &UIManagerTest::log));
    listening_ = true;
}

void UIManagerTest::onDestroy() {
    // The flag limits removal to a listener that awake really added.
    if (listening_)
        TolvarLib::removeListener(*this, LOG_EVENT, TolvarLib::EventHandler<std::string>(this, &UIManagerTest::log));
    listening_ = false;
}

void UIManagerTest::start() { showHidden(false); }

void UIManagerTest::showHidden(bool show) {
    for (auto& o : hiddenObjects)
        if (o) o->setActive(show);
}

void UIManagerTest::update() {
    // Checked every frame while exactly four fingers are down; with any other number the objects
    // keep their last state.
    if (rt::Input::touchCount() == 4) {
        const auto& touches = rt::Input::touches();
        size_t left = 0, right = 0;
        // Strict comparisons leave ties with the earlier touch. For x positions 100, 900, 400, 600
        // left is 0 and right is 1, so the tools show; with the first two swapped they hide.
        for (size_t i = 1; i < touches.size(); ++i) {
            if (touches[i].position.x < touches[left].position.x) left = i;
            if (touches[i].position.x > touches[right].position.x) right = i;
        }
        showHidden(left == 0 && right == 1);
    }
    // Comes after the touch test, so the key wins when both happen in one frame.
    if (rt::Input::getKeyDown(rt::KeyCode::Escape)) showHidden(true);
}

void UIManagerTest::log(rt::Object*, const TolvarLib::Event<std::string>& e) {
    rt::Log::info(e.data());
    // The engine log has the text by now, so a missing template or window costs only the on-screen
    // line.
    if (!logTextPrefab || !logWindow) return;
    rt::GameObject& line = rt::instantiate(*logTextPrefab);
    if (rt::Text* label = line.getComponentInChildren<rt::Text>(true)) {
        label->setText(e.data());
        _texts.emplace_back(label);
    }
    line.transform().setParent(&logWindow->transform(), true);
    // Newest line at the bottom of the window, older ones above it.
    if (auto* rect = line.getComponent<rt::RectTransform>()) {
        const float height = rect->sizeDelta().y;
        int i = 0;
        // Walks from newest to oldest and restacks all lines by the new line's height: at 40 units
        // the newest sits at 0, the one before at 40, the next at 80. The reference test skips
        // labels that have since been destroyed.
        for (auto it = _texts.rbegin(); it != _texts.rend(); ++it, ++i)
            if (*it)
                if (auto* r = (*it)->gameObject().getComponent<rt::RectTransform>())
                    r->setAnchoredPosition({r->anchoredPosition().x, height * float(i)});
    }
}

void UIManagerTest::startGame() {
    rt::SceneLoader& loader = rt::SceneLoader::get();
    // The order of the build list decides which scene opens; Single mode replaces the current one.
    loader.loadScene(loader.activeScene().buildIndex() + 1, rt::LoadMode::Single);
}

void UIManagerTest::hapticLow() { feedback(HapticFeedbackType::FeedbackLight); }
void UIManagerTest::hapticMid() { feedback(HapticFeedbackType::FeedbackMedium); }
void UIManagerTest::hapticHigh() { feedback(HapticFeedbackType::FeedbackHeavy); }
void UIManagerTest::hapticError() { feedback(HapticFeedbackType::FeedbackError); }
void UIManagerTest::hapticWarn() { feedback(HapticFeedbackType::FeedbackWarning); }
void UIManagerTest::hapticSuccess() { feedback(HapticFeedbackType::FeedbackSuccess); }
