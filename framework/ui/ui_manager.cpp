/*
 * Keeps the stack of screens, the current presentation and the active state of the canvas objects
 * in step. Start loads the screens, hides them all and shows one as the bottom of the stack.
 * Afterwards push and both pops choose the screens and send the "will" notifications, then hand
 * over to transition, whose end step sends the "did" notifications and hides the screen that left.
 * present and dismiss move the menu vertically themselves and send no notifications. The current
 * presentation is meant to equal the back of the stack after each operation.
 */
#include "framework/ui/ui_manager.h"
#include "platform/assets/type_registry.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include "platform/tween/tween.h"
#include <stdexcept>

namespace TolvarLib {

RT_REGISTER_COMPONENT_AS(TolvarLib::UIManager, "TolvarLib.UIManager")

void CanvasPresentation::activate() const {
    if (canvas) canvas->gameObject().setActive(true);
}

void CanvasPresentation::deactivate() const {
    if (canvas) canvas->gameObject().setActive(false);
}

void UIManager::start() { initalize(); }

void UIManager::loadObjectsInRuntime() {
    _uiList.clear();
    _uiDict.clear();
    rt::GameObject* parent = rt::GameObject::findWithTag(UI_PARENT_TAG);
    if (!parent) throw std::runtime_error("[UIManager::Start] No object tagged '" + std::string(UI_PARENT_TAG) + "'");
    for (rt::Transform* child : parent->transform().children()) {
        auto* canvas = child->gameObject().getComponent<UIBaseMenuCanvas>();
        if (!canvas)
            throw std::runtime_error("[UIManager::Start] Canvas '" + child->gameObject().name() +
                                     "' does NOT HAVE UIBaseMenuCanvas component! Add UIBaseMenuCanvas component to "
                                     "the Canvas.");
        // When two screens share a type, the later child replaces the earlier one in the lookup,
        // while the list keeps both. The list's order matters too, since its first entry becomes
        // the bottom screen.
        _uiDict[canvas->type()] = canvas;
        _uiList.emplace_back(canvas);
        child->gameObject().setActive(false);
    }
}

void UIManager::initalize() {
    loadObjectsInRuntime();
    // A current screen that still has a menu is kept together with its stack. Otherwise the stack
    // restarts with the first listed screen as its only entry.
    if (!(_currentPresentation.canvas && _currentPresentation.canvas->menu())) {
        if (_uiList.empty()) throw std::runtime_error("[UIManager::Start] The UI parent has no screens");
        _currentPresentation = CanvasPresentation(PresentationType::Pushed, _uiList.front().get());
        _currentPresentation.activate();
        _activeMenuStack.clear();
        _activeMenuStack.push_back(_currentPresentation);
    }
    // A kept current screen was deactivated with the others above.
    _currentPresentation.activate();
    rt::Ref<UIBaseMenuCanvas> canvas = _currentPresentation.canvas;
    canvas->menuWillAppear();
    // The "did" notification is left to a delayed call, so the screen may be gone by then and the
    // reference is tested first.
    rt::Tween::delayedCall(0, [canvas] {
        if (canvas) canvas->menuDidAppear();
    }, true);
}

UIBaseMenuCanvas& UIManager::screen(UIMenuType type) const {
    auto it = _uiDict.find(type);
    // A type that was never loaded and a screen that has since gone both throw. push and present
    // ask here first, so the stack is still unchanged at that point.
    if (it == _uiDict.end() || !it->second)
        throw std::out_of_range("[UIManager] No screen of kind " + std::string(rt::EnumNames<UIMenuType>::names()[size_t(type)]));
    return *it->second;
}

void UIManager::placeOnTop(UIBaseMenuCanvas& canvas) const {
    if (auto* c = canvas.gameObject().getComponent<rt::Canvas>()) {
        c->setOverrideSorting(true);
        // The size is read before the new screen is added, so over one screen it gets order 1,
        // over two screens order 2, and each new screen is drawn above those placed before it.
        c->setSortingOrder(int(_activeMenuStack.size()));
    }
    canvas.gameObject().setActive(true);
}

void UIManager::push(UIMenuType type, float time, TransitionType transitionType) {
    UIBaseMenuCanvas& next = screen(type);
    placeOnTop(next);
    rt::Ref<UIBaseMenuCanvas> appearing(&next), disappearing = _currentPresentation.canvas;
    next.menuWillAppear();
    if (disappearing) disappearing->menuWillDisappear();
    CanvasPresentation old = _currentPresentation;
    CanvasPresentation presentation(PresentationType::Pushed, &next);
    // transition may throw for a fade without a canvas group, so the current presentation and the
    // stack are changed only after it returns.
    transition(OperationType::Push, transitionType, presentation, old, appearing, disappearing, time, nullptr);
    _currentPresentation = presentation;
    _activeMenuStack.push_back(presentation);
}

void UIManager::pop(float time, TransitionType transitionType, Callback onComplete) {
    // A presented screen leaves the way it came, so the transition type is ignored here.
    if (_currentPresentation.presentationType == PresentationType::Presented) {
        dismiss(time, std::move(onComplete));
        return;
    }
    if (_activeMenuStack.size() < 2) {
        rt::Log::warning("[UIManager::pop] The bottom screen stays: nothing to go back to");
        if (onComplete) onComplete();
        return;
    }
    CanvasPresentation old = _activeMenuStack.back();
    _activeMenuStack.pop_back();
    popTo(_activeMenuStack.back(), old, time, transitionType, std::move(onComplete));
}

void UIManager::pop(UIMenuType type, float time, TransitionType transitionType, Callback onComplete) {
    if (_currentPresentation.presentationType == PresentationType::Presented) {
        dismiss(time, std::move(onComplete));
        return;
    }
    // Going back to the screen already on top would hide it and leave nothing shown.
    if (_activeMenuStack.size() < 2 || (_currentPresentation.canvas && _currentPresentation.canvas->type() == type)) {
        if (onComplete) onComplete();
        return;
    }
    CanvasPresentation old = _currentPresentation;
    // Stops at the nearest screen of the wanted type, or at the bottom one if there is none. With
    // Game, Tutorial, EndGame on the stack and Game wanted, EndGame stays active for the
    // transition, Tutorial is hidden at once and Game remains.
    while (_activeMenuStack.size() >= 2 &&
           !(_activeMenuStack.back().canvas && _activeMenuStack.back().canvas->type() == type)) {
        CanvasPresentation top = _activeMenuStack.back();
        _activeMenuStack.pop_back();
        if (top.canvas) {
            top.canvas->menuWillDisappear();
            top.canvas->menuDidDisappear();
        }
        // The old current screen leaves with the transition; those between would stay drawn over the destination.
        if (!(top == old)) top.deactivate();
    }
    popTo(_activeMenuStack.back(), old, time, transitionType, std::move(onComplete));
}

// The caller has already taken the old screens off the stack. The destination must be activated
// because the push that covered it hid it at its end, and it becomes current before transition, so
// an onComplete that runs at once already sees it as current.
void UIManager::popTo(CanvasPresentation destination, const CanvasPresentation& old, float time,
                      TransitionType transitionType, Callback onComplete) {
    rt::Ref<UIBaseMenuCanvas> appearing = destination.canvas, disappearing = old.canvas;
    if (appearing) appearing->menuWillAppear();
    if (disappearing) disappearing->menuWillDisappear();
    destination.activate();
    _currentPresentation = destination;
    transition(OperationType::Pop, transitionType, destination, old, appearing, disappearing, time,
               std::move(onComplete));
}

void UIManager::transition(OperationType operation, TransitionType transitionType,
                           const CanvasPresentation& destination, const CanvasPresentation& toHide,
                           rt::Ref<UIBaseMenuCanvas> appearing, rt::Ref<UIBaseMenuCanvas> disappearing, float time,
                           Callback onComplete) {
    rt::RectTransform* menu = destination.canvas ? destination.canvas->menu() : nullptr;
    // Everything is captured by value, since the tween outlives this call's arguments. The old
    // screen is hidden before onComplete runs.
    auto done = [appearing, disappearing, toHide, onComplete] {
        if (appearing) appearing->menuDidAppear();
        if (disappearing) disappearing->menuDidDisappear();
        toHide.deactivate();
        if (onComplete) onComplete();
    };
    // Without a menu there is nothing to animate, so the end step, onComplete included, runs
    // before this call returns.
    if (!menu) {
        done();
        return;
    }
    rt::Transform& t = menu->transform();
    if (transitionType == TransitionType::Slide) {
        // Only a push sets a starting point: a menu 1080 wide starts at x 1080 and slides to 0. On
        // a pop the destination's menu moves to 0 from wherever it stands, and the old menu is not
        // moved.
        if (operation == OperationType::Push) {
            float width = menu->rect().width;
            t.setLocalPosition({width, 0, 0});
        }
        rt::Tween::localMoveX(t, 0, time).setEase(rt::Ease::OutExpo).onComplete(done);
        return;
    }
    rt::CanvasGroup* in = destination.canvas->menuGroup();
    rt::CanvasGroup* out = toHide.canvas ? toHide.canvas->menuGroup() : nullptr;
    // The incoming group is required because its tween carries the end step. A missing outgoing
    // group only means that the old screen does not fade.
    if (!in)
        throw std::runtime_error("[UIManager] Screen '" + destination.canvas->gameObject().name() +
                                 "' fades but its menu has no CanvasGroup");
    in->setAlpha(0);
    rt::Tween::to<float>(*in, [in] { return in->alpha(); }, [in](float a) { in->setAlpha(a); }, 1.0f, time)
        .onComplete(done);
    if (out) {
        out->setAlpha(1);
        rt::Tween::to<float>(*out, [out] { return out->alpha(); }, [out](float a) { out->setAlpha(a); }, 0.0f, time);
    }
}

void UIManager::present(UIMenuType type, float time) {
    UIBaseMenuCanvas& next = screen(type);
    placeOnTop(next);
    if (rt::RectTransform* menu = next.menu()) {
        // A menu 1920 high starts 1920 above its place and drops to 0. A screen without a menu
        // simply appears in place.
        menu->setAnchoredPosition({0, menu->rect().height});
        rt::Tween::localMoveY(menu->transform(), 0, time).setEase(rt::Ease::OutBack);
    }
    CanvasPresentation presentation(PresentationType::Presented, &next);
    _currentPresentation = presentation;
    _activeMenuStack.push_back(presentation);
}

void UIManager::dismiss(float time, Callback onComplete) {
    if (_activeMenuStack.size() < 2) {
        rt::Log::warning("[UIManager::dismiss] The bottom screen stays: nothing to dismiss");
        if (onComplete) onComplete();
        return;
    }
    CanvasPresentation popped = _activeMenuStack.back();
    _activeMenuStack.pop_back();
    _currentPresentation = _activeMenuStack.back();
    // dismiss does not check that the top was presented. If it was pushed, the screen below had
    // been hidden and needs this; under a presented screen it is normally active already.
    _currentPresentation.activate();
    rt::RectTransform* menu = popped.canvas ? popped.canvas->menu() : nullptr;
    auto done = [popped, onComplete] {
        popped.deactivate();
        if (onComplete) onComplete();
    };
    // A time of zero or less skips the tween: the menu is put at its raised position and the end
    // step runs before dismiss returns.
    if (menu && time > 0) {
        rt::Tween::localMoveY(menu->transform(), menu->rect().height, time).setEase(rt::Ease::InBack).onComplete(done);
        return;
    }
    if (menu) menu->setAnchoredPosition({0, menu->rect().height});
    done();
}

} // namespace TolvarLib
