// A screen of the canvas stack: a canvas object whose first child (the menu)
// is what slides or fades. The stack tells it when it will and did appear and
// disappear; the four notifications do nothing unless a screen overrides them.
#pragma once
#include "platform/scene/component.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace TolvarLib {

enum class PresentationType : int32_t { Pushed = 0, Presented = 1 };
enum class TransitionType : int32_t { Slide = 0, FadeIn = 1 };
enum class OperationType : int32_t { Push = 0, Pop = 1 };
enum class UIMenuType : int32_t { Game = 0, Tutorial = 1, EndGame = 2 };

} // namespace TolvarLib
RT_ENUM_NAMES(TolvarLib::PresentationType, "Pushed", "Presented")
RT_ENUM_NAMES(TolvarLib::TransitionType, "Slide", "FadeIn")
RT_ENUM_NAMES(TolvarLib::OperationType, "Push", "Pop")
RT_ENUM_NAMES(TolvarLib::UIMenuType, "Game", "Tutorial", "EndGame")
namespace TolvarLib {

class UIBaseMenuCanvas : public rt::Behaviour {
public:
    UIMenuType type() const { return _type; }
    void setType(UIMenuType t) { _type = t; }
    // The rectangle of the first child, or null.
    rt::RectTransform* menu() const;
    // The menu's canvas group (fades need one), or null.
    rt::CanvasGroup* menuGroup() const;

    virtual void menuWillAppear() {}
    virtual void menuDidAppear() {}
    virtual void menuWillDisappear() {}
    virtual void menuDidDisappear() {}

protected:
    UIMenuType _type = UIMenuType::Game;

    FIELDS(_type)
};

class UIGameMenuCanvas : public UIBaseMenuCanvas {
public:
    void menuWillAppear() override {}
    void menuDidAppear() override {}
    void menuWillDisappear() override {}
    void menuDidDisappear() override {}
    void initialize() {}
    void reset() {}
};

} // namespace TolvarLib
