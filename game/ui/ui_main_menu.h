// The screen shown while a level waits to start: a pulsing start label over
// the race; its start control sends "UI_START_PRESSED".
#pragma once
#include "platform/scene/component.h"
#include "platform/tween/tween.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"


class UIMainMenu : public rt::Behaviour {
public:
    rt::CanvasGroup* canvasGroup() const { return _canvasGroup.get(); }
    rt::Text* tapToStart() const { return _tapToStart.get(); }
    void setup(rt::CanvasGroup* canvasGroup, rt::Text* tapToStart);

    void show();
    void hide();
    // Bound to the start control.
    void onStartPressed();

    // Starts the label's endless pulse, for the object's whole life.
    void awake() override;
    void onDestroy() override;

private:
    void startPulse();

    rt::Ref<rt::CanvasGroup> _canvasGroup;
    rt::Ref<rt::Text> _tapToStart;
    rt::Sequence pulse_;

    FIELDS(_canvasGroup, _tapToStart)
};
