// A popup: shown over the screens by the popup manager, it scales its
// container up from 0.2 when shown and down to 0.1 when hidden, and reports
// its closing to the caller's callback at once (before the closing animation
// ends). Popups derive from it to fill themselves in OnShowing.
#pragma once
#include "platform/scene/component.h"
#include "platform/tween/ease.h"
#include <any>
#include <functional>

namespace rt {
class GameObject;
}

namespace TolvarLib {

// (cancelled, outData)
using PopupClosed = std::function<void(bool cancelled, std::any outData)>;

class Popup : public rt::Behaviour {
public:
    bool canAndroidBackClose = true;
    float animDuration = 0.25f;
    float animClosedDuration = 0.2f;
    rt::Ease animOpening = rt::Ease::OutBack;
    rt::Ease animClosing = rt::Ease::InBack;
    rt::Ref<rt::GameObject> animContainer;

    bool CanAndroidBackClose() const { return canAndroidBackClose; }

    bool Show() { return Show({}, nullptr); }
    bool Show(std::any inData, PopupClosed callback);
    void Hide(bool cancelled) { Hide(cancelled, {}); }
    void Hide(bool cancelled, std::any outData);
    // Bound to a close button: a cancel.
    void onCloseClick() { Hide(true); }

    // Deactivates the popup until it is shown.
    virtual void Initialize();
    virtual void OnShowing(std::any inData) {}
    // Tells the popup manager it is gone.
    virtual void OnHiding();

    FIELDS_AS("_canAndroidBackClose, _animDuration, _animClosedDuration, _animOpening, _animClosing, _animContainer",
              canAndroidBackClose, animDuration, animClosedDuration, animOpening, animClosing, animContainer)

private:
    PopupClosed callback;
};

} // namespace TolvarLib
