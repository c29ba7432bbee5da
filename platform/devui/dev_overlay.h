// The developer overlay of the desktop build: Dear ImGui panels drawn over the
// finished frame (after the game's cameras and canvases, before the screenshot
// and the swap). F1 shows and hides it. While it is shown, the window's mouse
// and keyboard events that it wants (the pointer over one of its windows, a
// text field being edited) go to it and not to the game.
//
// Only desktop builds with Dear ImGui have it (JR_DEV_OVERLAY); the phone and
// browser builds leave this folder out. Game code adds panels: functions that
// call ImGui widgets once per shown frame.
#pragma once
#include <functional>
#include <memory>
#include <vector>

union SDL_Event;

namespace rt {

class SdlBackend;

class DevOverlay {
public:
    // Takes the backend's raw events for as long as it lives; needs its GL context current.
    explicit DevOverlay(SdlBackend& backend);
    ~DevOverlay();
    DevOverlay(const DevOverlay&) = delete;
    DevOverlay& operator=(const DevOverlay&) = delete;

    // The overlay of the running application, or null.
    static DevOverlay* current();

    void addPanel(std::function<void()> draw);
    bool visible() const { return visible_; }
    void setVisible(bool on) { visible_ = on; }

    // One frame of every panel, drawn onto the back buffer; nothing while hidden.
    void render();
    // True when the overlay takes the event from the game.
    bool processEvent(const SDL_Event& event);

private:
    class Renderer;
    SdlBackend& backend_;
    std::unique_ptr<Renderer> renderer_;
    std::vector<std::function<void()>> panels_;
    bool visible_ = false;
    // Buttons whose press went to the overlay: their release goes there too.
    unsigned capturedButtons_ = 0;
    float mouseX_ = -1, mouseY_ = -1;  // window pixels, y from the top
};

} // namespace rt
