// The screen shown while the race runs: the level label and the jelly-shape
// controls (shape buttons, shape slider, race progress bar live beneath it).
#pragma once
#include "platform/scene/component.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"


class UIGameplay : public rt::Behaviour {
public:
    rt::CanvasGroup* canvasGroup() const { return _canvasGroup.get(); }
    rt::Text* levelText() const { return _levelText.get(); }
    void setup(rt::CanvasGroup* canvasGroup, rt::Text* levelText);

    // Also writes "LVL " and the saved level number.
    void show();
    void hide();
    // Bound to the shape buttons, each with its id.
    void onJellyStateButtonPressed(int id);

private:
    rt::Ref<rt::CanvasGroup> _canvasGroup;
    rt::Ref<rt::Text> _levelText;

    FIELDS(_canvasGroup, _levelText)
};
