// The driver a frame runs on: a window (or an offscreen surface) with a GLES 3
// context, the operating system's events and the buffer swap. The desktop and
// headless driver is SdlBackend; a browser driver implements the same interface.
// Nothing above platform/ knows which one runs.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace rt {

struct BackendConfig {
    int width = 540;   // portrait by default
    int height = 960;
    std::string title;  // the window's, given by the game
    bool headless = false;  // no window: offscreen surface, no display needed
    bool resizable = true;
    bool vsync = true;
};

// One operating-system event. Pixel positions have y measured from the bottom
// of the drawable, like the input module reports them.
struct BackendEvent {
    enum class Type {
        PointerDown, PointerMove, PointerUp,  // mouse, button in `button`
        TouchDown, TouchMove, TouchUp,        // fingers, id in `pointerId`
        KeyDown, KeyUp,                       // key name in `key`
        Resize,                               // new drawable size in width/height
        Quit,
        FocusGained, FocusLost,
        Pause, Resume,  // sent to the background (or minimised) and back
    };
    Type type = Type::Quit;
    int64_t pointerId = 0;  // touch finger id; 0 for the mouse
    int button = 0;         // 0 left, 1 middle, 2 right
    float x = 0, y = 0;     // pixels, y from the bottom
    std::string key;        // lower-case names: "escape", "space", "a", "left", ...
    bool repeat = false;    // auto-repeated key
    int width = 0, height = 0;
};

class Backend {
public:
    virtual ~Backend() = default;
    virtual const char* name() const = 0;
    virtual bool headless() const = 0;
    // Collects pending operating-system events into the queue; a resize also
    // updates the drawable size before it is queued.
    virtual void pollEvents() = 0;
    // Hands the queued events to the caller (the input module) and empties the queue.
    std::vector<BackendEvent> takeEvents() {
        std::vector<BackendEvent> out;
        out.swap(queue_);
        return out;
    }
    const std::vector<BackendEvent>& pendingEvents() const { return queue_; }
    // Test and bot hook: feeds an event as if the system had sent it.
    void pushEvent(BackendEvent e) { queue_.push_back(std::move(e)); }

    virtual void swapBuffers() = 0;
    virtual void setVsync(bool on) = 0;
    virtual bool vsync() const = 0;
    virtual int drawableWidth() const = 0;
    virtual int drawableHeight() const = 0;
    // Seconds on a monotonic clock, for frame pacing.
    virtual double seconds() const = 0;
    virtual void sleepSeconds(double s) = 0;
    // At most this many drawing-buffer pixels (0: no cap), where the driver
    // picks its own size (the browser's canvas: its CSS box times the device
    // pixel ratio); a window keeps the size it has.
    virtual void setPixelBudget(long long pixels) { (void)pixels; }
    virtual bool quitRequested() const { return quit_; }
    void requestQuit() { quit_ = true; }

protected:
    std::vector<BackendEvent> queue_;
    bool quit_ = false;
};

// The driver this build has: SdlBackend on the desktop, WebBackend in the browser.
// Throws std::runtime_error naming what failed.
std::unique_ptr<Backend> createBackend(const BackendConfig& config);

} // namespace rt
