// The interface system of a runtime: keeps the canvases, lays them out over the
// screen, routes the primary pointer to buttons and draws the canvases after
// the cameras.
//
// Pointer rules. Each frame (FrameStage::Input, after the input module has
// collected the frame's events) the pointer is tested against raycast targets:
// graphics with raycastTarget set, under groups that block raycasts, topmost
// first (higher canvas sortingOrder, then later in the hierarchy). A press that
// lands on one captures the gesture: its down, held frames and up are marked
// consumed in the input module, so the game's drag input does not see them.
// A button clicks when the press began on it (the first button at or above the
// hit graphic) and the release is over it again while it is interactable.
#pragma once
#include "platform/runtime/runtime.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace rt {

class Button;
class UiRenderer;

// One frame of the primary pointer, screen pixels with y from the bottom.
struct PointerFrame {
    bool down = false;  // went down this frame
    bool held = false;
    bool up = false;    // went up this frame
    Vector2 position;
};

class UiSystem final : public FrameSystem {
public:
    UiSystem();
    ~UiSystem() override;
    static UiSystem& current() { return Runtime::current().system<UiSystem>(); }

    void frameStage(FrameStage stage) override;
    void componentDisabled(Component& component) override;
    void componentDestroyed(Component& component) override;

    // The screen in pixels, as the renderer knows it.
    Vector2 screenSize() const;
    // Places every root canvas over the screen and lays out its tree, when
    // anything the layout follows has changed since the last time (rectangles,
    // the hierarchy, the canvases, the screen size).
    void updateLayout();

    // Root canvases, bottom to top.
    std::vector<Canvas*> sortedCanvases() const;
    struct Element {
        Graphic* graphic = nullptr;
        GroupState group;
    };
    // Enabled graphics of active objects under a root canvas, in draw order.
    std::vector<Element> elements(Canvas& canvas) const;
    // The topmost raycast target at a screen point, or null.
    Graphic* raycast(Vector2 screenPoint) const;
    // The button a press on `graphic` goes to: the first enabled button on it or above it.
    static Button* buttonFor(Graphic& graphic);

    // Routes one frame of the pointer; true when the interface took it.
    bool processPointer(const PointerFrame& pointer);
    // The current gesture began on the interface.
    bool pointerCaptured() const { return captured_; }
    Button* pressedButton() const { return pressed_.get(); }
    // The button drawn pressed this frame: the gesture began on it and the finger is still over it.
    Button* heldButton() const { return held_.get(); }

    // Builds every canvas's quads and draws them onto the back buffer.
    void render();

    // Registry of UiActions for this runtime.
    std::map<std::string, std::function<void()>>& actions() { return actions_; }

private:
    friend class Canvas;
    void addCanvas(Canvas& c);
    void removeCanvas(Canvas& c);
    void readInput();

    std::vector<Canvas*> canvases_;
    uint64_t nextCanvasOrder_ = 1;
    struct LayoutStamp {
        uint64_t rects = 0, hierarchy = 0;
        Vector2 screen;
        bool operator==(const LayoutStamp&) const = default;
    };
    std::optional<LayoutStamp> laidOut_;  // what the last layout followed; none after a canvas change
    Ref<Button> pressed_;
    Ref<Button> held_;
    bool captured_ = false;
    std::map<std::string, std::function<void()>> actions_;
    std::unique_ptr<UiRenderer> renderer_;
    int overlayId_ = -1;
};

} // namespace rt
