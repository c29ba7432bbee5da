/*
 * Turns browser page events into BackendEvents and keeps the canvas' pixel size in step with its
 * CSS box. The page's callbacks get the WebBackend back from their user pointer and queue touch,
 * mouse and key events as they arrive, while pollEvents adds a Resize when the canvas has changed.
 * Visibility skips the queue and goes straight to the Runtime. Event positions depend on the pixel
 * ratio and height that fitCanvas last stored, so the constructor fits the canvas before it
 * creates the context and attaches the callbacks last.
 */
#include "platform/backend/web/web_backend.h"
#include "platform/runtime/runtime.h"
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <stdexcept>

namespace rt {
namespace {

constexpr const char* kCanvas = "#canvas";

// DOM key values to the backend's lower-case key names.
std::string keyName(const EmscriptenKeyboardEvent& k) {
    std::string key = k.key;
    // Any location other than the right one counts as left, so a modifier key always gets a side.
    const char* side = k.location == DOM_KEY_LOCATION_RIGHT ? "right " : "left ";
    if (key == "Escape") return "escape";
    if (key == " ") return "space";
    if (key == "Enter") return "return";
    if (key == "Backspace") return "backspace";
    if (key == "Tab") return "tab";
    if (key == "Delete") return "delete";
    if (key == "ArrowLeft") return "left";
    if (key == "ArrowRight") return "right";
    if (key == "ArrowUp") return "up";
    if (key == "ArrowDown") return "down";
    if (key == "Shift") return side + std::string("shift");
    if (key == "Control") return side + std::string("ctrl");
    if (key == "Alt") return side + std::string("alt");
    if (key == "GoBack" || key == "BrowserBack") return "ac back";
    // Lower-casing makes a key the same with or without Shift: "A" and "a" both give "a", and "F5"
    // gives "f5".
    for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

WebBackend& self(void* user) { return *static_cast<WebBackend*>(user); }

// One DOM event lists every finger on the screen, including those that did not move, so unchanged
// points are skipped and each changed one becomes its own event. A cancelled touch falls through
// to TouchUp, which keeps a finger from staying down in the game.
EM_BOOL onTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    WebBackend& b = self(user);
    BackendEvent::Type kind = type == EMSCRIPTEN_EVENT_TOUCHSTART  ? BackendEvent::Type::TouchDown
                              : type == EMSCRIPTEN_EVENT_TOUCHMOVE ? BackendEvent::Type::TouchMove
                                                                   : BackendEvent::Type::TouchUp;
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        BackendEvent ev;
        ev.type = kind;
        ev.pointerId = t.identifier;
        ev.x = float(double(t.targetX) * b.pixelRatio());
        // DOM y grows downwards and the backend's grows upwards. With a 1600 pixel high canvas and
        // a ratio of 2, a touch at CSS y 100 becomes 1600 - 200 = 1400.
        ev.y = float(b.drawableHeight()) - float(double(t.targetY) * b.pixelRatio());
        b.queue(ev);
    }
    return EM_TRUE;  // no scrolling, zooming or synthetic mouse events
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    WebBackend& b = self(user);
    BackendEvent ev;
    ev.type = type == EMSCRIPTEN_EVENT_MOUSEDOWN ? BackendEvent::Type::PointerDown
              : type == EMSCRIPTEN_EVENT_MOUSEUP ? BackendEvent::Type::PointerUp
                                                 : BackendEvent::Type::PointerMove;
    // Extra buttons (DOM numbers 3 and up) are folded into 2, so the game sees 0 to 2.
    ev.button = e->button <= 2 ? e->button : 2;
    ev.x = float(double(e->targetX) * b.pixelRatio());
    ev.y = float(b.drawableHeight()) - float(double(e->targetY) * b.pixelRatio());
    b.queue(ev);
    return EM_TRUE;
}

EM_BOOL onKey(int type, const EmscriptenKeyboardEvent* e, void* user) {
    BackendEvent ev;
    ev.type = type == EMSCRIPTEN_EVENT_KEYDOWN ? BackendEvent::Type::KeyDown : BackendEvent::Type::KeyUp;
    ev.key = keyName(*e);
    ev.repeat = e->repeat;
    self(user).queue(ev);
    // The page keeps its own shortcuts (reload, developer tools).
    return ev.key.size() == 1 || ev.key == "space" || ev.key == "left" || ev.key == "right" || ev.key == "up" ||
           ev.key == "down";
}

// Reports at once instead of queueing, because a hidden page may not get another frame to poll the
// queue.
EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    self(user).setHidden(e->hidden);
    return EM_FALSE;
}

// Points the page's input and visibility events at `owner`, or detaches them all (null).
void bindEvents(void* owner) {
    auto touch = owner ? onTouch : nullptr;
    auto mouse = owner ? onMouse : nullptr;
    auto key = owner ? onKey : nullptr;
    emscripten_set_touchstart_callback(kCanvas, owner, EM_TRUE, touch);
    emscripten_set_touchmove_callback(kCanvas, owner, EM_TRUE, touch);
    emscripten_set_touchend_callback(kCanvas, owner, EM_TRUE, touch);
    emscripten_set_touchcancel_callback(kCanvas, owner, EM_TRUE, touch);
    emscripten_set_mousedown_callback(kCanvas, owner, EM_TRUE, mouse);
    emscripten_set_mousemove_callback(kCanvas, owner, EM_TRUE, mouse);
    emscripten_set_mouseup_callback(kCanvas, owner, EM_TRUE, mouse);
    // Keys are heard on the window, since a canvas gets key events only while it has the focus.
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, owner, EM_TRUE, key);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, owner, EM_TRUE, key);
    emscripten_set_visibilitychange_callback(owner, EM_TRUE, owner ? onVisibility : nullptr);
}

} // namespace

WebBackend::WebBackend(const BackendConfig&) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    // WebGL 2 is the browser's counterpart of OpenGL ES 3.0.
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    // An opaque canvas keeps the page behind it from showing through where the game writes alpha
    // below 1.
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_TRUE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;
    attrs.premultipliedAlpha = EM_FALSE;
    fitCanvas();
    context_ = emscripten_webgl_create_context(kCanvas, &attrs);
    // Emscripten reports failure as zero or a negative code, so both are refused.
    if (context_ <= 0) throw std::runtime_error("WebBackend: this browser has no WebGL 2");
    emscripten_webgl_make_context_current(context_);
    // Extensions the renderer relies on (half-float render targets) are enabled up front.
    emscripten_webgl_enable_extension(context_, "EXT_color_buffer_float");

    // Comes last because the callbacks keep a raw pointer to this object: had the constructor
    // thrown after binding, no destructor would run to detach them.
    bindEvents(this);
}

WebBackend::~WebBackend() {
    // Detach first, so that no callback can reach the object once it is gone.
    bindEvents(nullptr);
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
}

// Works out the canvas size from the CSS box, the device pixel ratio and the pixel budget, where a
// budget of 0 means no limit. The size and ratio it stores are what the event callbacks convert
// with.
bool WebBackend::fitCanvas() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    double ratio = emscripten_get_device_pixel_ratio();
    // Written as a negation so that NaN also falls back to 1.
    if (!(ratio > 0)) ratio = 1;
    // A phone's ratio of 3 would draw nine pixels for every CSS pixel; a capped
    // size rounds down so it stays within the budget.
    const bool capped = pixelBudget_ > 0 && cssW * cssH * ratio * ratio > double(pixelBudget_);
    // The square root spreads the cut over both sides. A 400 x 800 box at ratio 3 wants 2,880,000
    // pixels; with a budget of 1,280,000 the ratio becomes sqrt(1280000 / 320000) = 2 and the
    // canvas 800 x 1600. The ratio does not go below 0.25, however small the budget.
    if (capped) ratio = std::max(0.25, std::sqrt(double(pixelBudget_) / std::max(1.0, cssW * cssH)));
    const auto round = [capped](double v) { return int(capped ? std::floor(v) : std::round(v)); };
    // A collapsed box still gets a canvas of 16 pixels a side, never an empty one.
    int w = std::max(16, round(cssW * ratio));
    int h = std::max(16, round(cssH * ratio));
    // Taken from the rounded width rather than the requested ratio, so that event positions match
    // the real canvas; a zero-width box would otherwise divide by zero.
    pixelRatio_ = cssW > 0 ? double(w) / cssW : ratio;
    // Setting a canvas' size clears it even when the size is the same, so an unchanged one is left
    // alone.
    if (w == width_ && h == height_) return false;
    width_ = w;
    height_ = h;
    emscripten_set_canvas_element_size(kCanvas, w, h);
    return true;
}

void WebBackend::pollEvents() {
    // Rotation, address bars and window resizes all change the canvas' CSS box.
    if (fitCanvas()) {
        BackendEvent e;
        e.type = BackendEvent::Type::Resize;
        e.width = width_;
        e.height = height_;
        queue_.push_back(e);
    }
}

void WebBackend::setHidden(bool hidden) {
    // Repeated reports of the same state are dropped, so pause and resume reach the game in pairs.
    if (hidden == hidden_) return;
    hidden_ = hidden;
    // No animation frames arrive while the page is hidden, so the game hears of it now, not
    // at the next frame: it pauses (and saves) before the tab may be closed.
    if (!Runtime::exists()) return;
    Runtime& runtime = Runtime::current();
    if (hidden) {
        // Focus goes before the pause, and coming back undoes the two in reverse order.
        runtime.sendApplicationFocus(false);
        runtime.sendApplicationPause(true);
    } else {
        runtime.sendApplicationPause(false);
        runtime.sendApplicationFocus(true);
    }
}

// Emscripten's clock counts milliseconds.
double WebBackend::seconds() const { return emscripten_get_now() / 1000.0; }

std::unique_ptr<Backend> createBackend(const BackendConfig& config) { return std::make_unique<WebBackend>(config); }

} // namespace rt
