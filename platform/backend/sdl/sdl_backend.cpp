/*
 * Opens an SDL window or hidden offscreen surface with an OpenGL ES context and translates SDL's
 * raw events into the queue that the base class hands out. The constructor works in a fixed order:
 * hints, video driver, GL attributes, window, context, and finally vsync and size. pollEvents then
 * drains SDL once per call, with the drawable size kept by refreshSize as the basis for pixel
 * positions. Backgrounding and minimising meet in setPaused, which turns them into single Pause
 * and Resume events.
 */
#include "platform/backend/sdl/sdl_backend.h"
#include <SDL2/SDL.h>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace rt {
namespace {

std::string keyName(SDL_Keycode code) {
    std::string n = SDL_GetKeyName(code);
    // SDL names keys like "Left Shift", which becomes "left shift" here. The unsigned char cast
    // matters because tolower is undefined for negative values, which bytes of a non-ASCII name
    // could be.
    for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return n;
}

// A variable that is set but empty counts as not set.
bool envSet(const char* name) {
    const char* v = std::getenv(name);
    return v && *v;
}

// SDL falls back to its offscreen driver when no display answers: a window
// would then run invisibly for ever.
const char* const kNoDisplay =
    "no display to open a window on (DISPLAY and WAYLAND_DISPLAY are not set); --headless runs the game offscreen";

bool windowlessDriver(const char* driver) {
    // The driver name is null when no video driver is running; that answers false.
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

} // namespace

// A constructor that throws never reaches the destructor, so each failure after the video driver
// has started must release by hand what exists so far.
SdlBackend::SdlBackend(const BackendConfig& config) : headless_(config.headless) {
    if (config.width <= 0 || config.height <= 0)
        throw std::runtime_error("SdlBackend: bad size " + std::to_string(config.width) + "x" +
                                 std::to_string(config.height));
    // Touches must not also arrive as synthetic mouse events: the input module gets both kinds.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    // The reverse direction is off as well, so a mouse click does not show up as a finger.
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The driver hint only counts if it is set before the video subsystem starts. A windowed run
    // may go without a display variable if SDL_VIDEODRIVER names a driver explicitly.
    if (headless_) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
    else if (!envSet("DISPLAY") && !envSet("WAYLAND_DISPLAY") && !envSet("SDL_VIDEODRIVER"))
        throw std::runtime_error(kNoDisplay);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        throw std::runtime_error(std::string("SdlBackend: cannot start the ") +
                                 (headless_ ? "offscreen" : "desktop") + " video driver: " + SDL_GetError());
    // Catches what the environment test lets through, for example SDL_VIDEODRIVER=dummy: SDL
    // starts without an error, but nothing would be visible.
    if (!headless_ && windowlessDriver(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error(kNoDisplay);
    }

    // SDL reads these attributes when it creates the window and the context, so they have to be
    // set before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    // With high DPI allowed, the drawable can have more pixels than the window has units, which is
    // why the two sizes are kept apart below.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (config.resizable && !headless_) flags |= SDL_WINDOW_RESIZABLE;
    if (headless_) flags |= SDL_WINDOW_HIDDEN;
    window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, config.width,
                               config.height, flags);
    if (!window_) {
        // The message is copied first, because the cleanup calls could replace SDL's last error.
        std::string err = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("SdlBackend: cannot open a " + std::to_string(config.width) + "x" +
                                 std::to_string(config.height) + " window: " + err);
    }
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) {
        std::string err = SDL_GetError();
        SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        throw std::runtime_error("SdlBackend: cannot create an OpenGL ES 3.0 context: " + err);
    }
    SDL_GL_MakeCurrent(window_, context_);
    // The swap interval belongs to the current context, so this has to follow SDL_GL_MakeCurrent.
    setVsync(config.vsync);
    refreshSize();
}

SdlBackend::~SdlBackend() {
    // Released in reverse order of creation: the context needs its window, and the window needs
    // the video subsystem.
    if (context_) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void SdlBackend::refreshSize() {
    SDL_GL_GetDrawableSize(window_, &width_, &height_);
    // Falls back to the window's own size when the drawable reports none, which amounts to a scale
    // of 1.
    if (width_ <= 0 || height_ <= 0) SDL_GetWindowSize(window_, &width_, &height_);
}

void SdlBackend::resize(int width, int height) {
    SDL_SetWindowSize(window_, width, height);
    // The event carries the size read back from SDL, which may differ from the one requested.
    refreshSize();
    BackendEvent e;
    e.type = BackendEvent::Type::Resize;
    e.width = width_;
    e.height = height_;
    queue_.push_back(e);
}

void SdlBackend::setPaused(bool paused) {
    // Background and minimise can both arrive for one pause: report changes only.
    if (paused == paused_) return;
    paused_ = paused;
    BackendEvent e;
    e.type = paused ? BackendEvent::Type::Pause : BackendEvent::Type::Resume;
    queue_.push_back(e);
}

void SdlBackend::pollEvents() {
    int winW = 0, winH = 0;
    SDL_GetWindowSize(window_, &winW, &winH);
    // Mouse positions come in window units and have to be scaled to pixels. With a 540x960 window
    // and a 1080x1920 drawable both factors are 2, so a click at (100, 10) from the top left
    // becomes x 200 and y 1920 - 20 = 1900. A zero window size gives a factor of 1 instead of a
    // division by zero.
    float sx = winW > 0 ? float(width_) / float(winW) : 1.0f;
    float sy = winH > 0 ? float(height_) / float(winH) : 1.0f;
    auto mouse = [&](BackendEvent::Type type, int x, int y, int button) {
        BackendEvent e;
        e.type = type;
        e.button = button;
        e.x = float(x) * sx;
        e.y = float(height_) - float(y) * sy;
        queue_.push_back(e);
    };
    // Extra buttons, such as the side ones, are reported as 2 like the right button.
    auto buttonIndex = [](Uint8 b) { return b == SDL_BUTTON_LEFT ? 0 : (b == SDL_BUTTON_MIDDLE ? 1 : 2); };

    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        // A filtered event skips everything below, including the size update of a resize. Quit
        // never goes to the filter, so an overlay cannot keep the game open.
        if (eventFilter_ && ev.type != SDL_QUIT && eventFilter_(ev)) continue;
        BackendEvent e;
        switch (ev.type) {
        case SDL_QUIT:
            // Quit is both a lasting flag for quitRequested and an event in the queue.
            quit_ = true;
            e.type = BackendEvent::Type::Quit;
            queue_.push_back(e);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            setPaused(true);
            break;
        case SDL_APP_WILLENTERFOREGROUND:
        case SDL_APP_DIDENTERFOREGROUND:
            setPaused(false);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (ev.button.which == SDL_TOUCH_MOUSEID) break;
            mouse(ev.type == SDL_MOUSEBUTTONDOWN ? BackendEvent::Type::PointerDown : BackendEvent::Type::PointerUp,
                  ev.button.x, ev.button.y, buttonIndex(ev.button.button));
            break;
        case SDL_MOUSEMOTION:
            if (ev.motion.which == SDL_TOUCH_MOUSEID) break;
            // Motion carries no button of its own, so it reports 0 whichever buttons are held.
            mouse(BackendEvent::Type::PointerMove, ev.motion.x, ev.motion.y, 0);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP:
            e.type = ev.type == SDL_FINGERDOWN   ? BackendEvent::Type::TouchDown
                     : ev.type == SDL_FINGERUP   ? BackendEvent::Type::TouchUp
                                                 : BackendEvent::Type::TouchMove;
            e.pointerId = static_cast<int64_t>(ev.tfinger.fingerId);
            // Finger coordinates are normalised with y from the top.
            e.x = ev.tfinger.x * float(width_);
            // A finger a quarter of the way down a 960 pixel drawable has y 0.25 and lands at 720.
            e.y = (1.0f - ev.tfinger.y) * float(height_);
            queue_.push_back(e);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            e.type = ev.type == SDL_KEYDOWN ? BackendEvent::Type::KeyDown : BackendEvent::Type::KeyUp;
            e.key = keyName(ev.key.keysym.sym);
            e.repeat = ev.key.repeat != 0;
            queue_.push_back(e);
            break;
        case SDL_WINDOWEVENT:
            if (ev.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                refreshSize();
                e.type = BackendEvent::Type::Resize;
                e.width = width_;
                e.height = height_;
                queue_.push_back(e);
                // The scale is computed again so that mouse events later in this same loop already
                // match the new size.
                SDL_GetWindowSize(window_, &winW, &winH);
                sx = winW > 0 ? float(width_) / float(winW) : 1.0f;
                sy = winH > 0 ? float(height_) / float(winH) : 1.0f;
            } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                e.type = BackendEvent::Type::FocusGained;
                queue_.push_back(e);
            } else if (ev.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                e.type = BackendEvent::Type::FocusLost;
                queue_.push_back(e);
            } else if (ev.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                setPaused(true);
            } else if (ev.window.event == SDL_WINDOWEVENT_RESTORED || ev.window.event == SDL_WINDOWEVENT_MAXIMIZED) {
                // Maximising an ordinary window also lands here; setPaused ignores it unless a
                // pause is in effect.
                setPaused(false);
            }
            break;
        default:
            break;
        }
    }
}

void SdlBackend::swapBuffers() { SDL_GL_SwapWindow(window_); }

void SdlBackend::setVsync(bool on) {
    // Adaptive sync first, then plain; the offscreen surface accepts neither and runs free.
    vsync_ = on && (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0);
    // vsync_ above records whether SDL accepted an interval, not what was asked for. Switching off
    // needs its own call, since `on` being false skips both attempts.
    if (!on) SDL_GL_SetSwapInterval(0);
}

double SdlBackend::seconds() const {
    // The counter has an arbitrary start, so only differences between two calls mean anything.
    return double(SDL_GetPerformanceCounter()) / double(SDL_GetPerformanceFrequency());
}

void SdlBackend::sleepSeconds(double s) {
    // SDL_Delay takes whole milliseconds and the fraction is dropped: 0.0165 s waits 16 ms. Zero
    // and negative times return at once, since a negative value must not reach the unsigned cast.
    if (s > 0) SDL_Delay(static_cast<Uint32>(s * 1000.0));
}

} // namespace rt
