// The screens of a scene as a stack of canvases: the children of the object
// tagged "UIParentTag", each with a UIBaseMenuCanvas. Screens are pushed (slid
// in from the right or cross-faded, the one below hidden at the end), popped
// back, presented modally (dropped in from above, the one below stays) and
// dismissed. Operations change the stack at once; their tweens run on, and a
// new operation may start before the last one's tweens have finished.
//
// The bottom screen is never removed: pop() and dismiss() on a single screen,
// and pop(type) whose destination is the current screen, change nothing (and
// call onComplete at once).
#pragma once
#include "framework/core/singleton.h"
#include "framework/ui/ui_base_menu_canvas.h"
#include <functional>
#include <map>
#include <vector>

namespace TolvarLib {

class CanvasPresentation {
public:
    CanvasPresentation() = default;
    CanvasPresentation(PresentationType type, UIBaseMenuCanvas* canvas) : presentationType(type), canvas(canvas) {}
    PresentationType presentationType = PresentationType::Pushed;
    rt::Ref<UIBaseMenuCanvas> canvas;
    void activate() const;
    void deactivate() const;
    bool operator==(const CanvasPresentation& o) const {
        return presentationType == o.presentationType && canvas == o.canvas;
    }
};

class UIManager : public BaseSingleton<UIManager> {
public:
    static constexpr const char* UI_PARENT_TAG = "UIParentTag";
    static constexpr float kDefaultTransitionTime = 0.35f;
    static constexpr float kDefaultPresentTransitionTime = 0.35f;
    using Callback = std::function<void()>;

    void initalize();
    void loadObjectsInRuntime();

    void push(UIMenuType type, float time = kDefaultTransitionTime, TransitionType transitionType = TransitionType::Slide);
    void pop(UIMenuType type, float time = kDefaultTransitionTime, TransitionType transitionType = TransitionType::Slide,
             Callback onComplete = nullptr);
    void pop(float time = kDefaultTransitionTime, TransitionType transitionType = TransitionType::Slide,
             Callback onComplete = nullptr);
    void present(UIMenuType type, float time = kDefaultPresentTransitionTime);
    void dismiss(float time, Callback onComplete = nullptr);

    const std::vector<rt::Ref<UIBaseMenuCanvas>>& uiList() const { return _uiList; }
    const std::vector<CanvasPresentation>& activeMenuStack() const { return _activeMenuStack; }
    const CanvasPresentation& currentPresentation() const { return _currentPresentation; }

    // The screens load and the first one shows once every object of the scene exists.
    void start() override;

private:
    UIBaseMenuCanvas& screen(UIMenuType type) const;
    void placeOnTop(UIBaseMenuCanvas& canvas) const;
    void popTo(CanvasPresentation destination, const CanvasPresentation& old, float time,
               TransitionType transitionType, Callback onComplete);
    void transition(OperationType operation, TransitionType transitionType, const CanvasPresentation& destination,
                    const CanvasPresentation& toHide, rt::Ref<UIBaseMenuCanvas> appearing,
                    rt::Ref<UIBaseMenuCanvas> disappearing, float time, Callback onComplete);

    std::vector<rt::Ref<UIBaseMenuCanvas>> _uiList;
    std::map<UIMenuType, rt::Ref<UIBaseMenuCanvas>> _uiDict;
    std::vector<CanvasPresentation> _activeMenuStack;  // the back is the top
    CanvasPresentation _currentPresentation;
};

} // namespace TolvarLib
