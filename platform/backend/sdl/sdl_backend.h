// Desktop and headless driver over SDL2: a portrait window, or with `headless`
// SDL's offscreen video driver (EGL on Mesa llvmpipe, no display at all), with
// an OpenGL ES 3.0 context either way. Mouse, touch, keys, resize, focus,
// background/foreground (and minimising) and quit become BackendEvents.
#pragma once
#include "platform/backend/backend.h"
#include <functional>

struct SDL_Window;
union SDL_Event;

namespace rt {

class SdlBackend : public Backend {
public:
    // Opens the window or surface and makes its GLES 3 context current.
    // Throws std::runtime_error naming what failed (driver, window, context); a
    // window without a display fails too, rather than running invisibly.
    explicit SdlBackend(const BackendConfig& config);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    const char* name() const override { return headless_ ? "sdl-offscreen" : "sdl-window"; }
    bool headless() const override { return headless_; }
    void pollEvents() override;
    void swapBuffers() override;
    void setVsync(bool on) override;
    bool vsync() const override { return vsync_; }
    int drawableWidth() const override { return width_; }
    int drawableHeight() const override { return height_; }
    double seconds() const override;
    void sleepSeconds(double s) override;

    // Resizes the window and queues a Resize event with the drawable size that results
    // (offscreen surfaces keep the size they were created with: give --size up front).
    void resize(int width, int height);
    SDL_Window* window() const { return window_; }
    // Sees every raw event first; one it answers true for never reaches the game
    // (a developer overlay taking the mouse). Null removes it.
    void setEventFilter(std::function<bool(const SDL_Event&)> filter) { eventFilter_ = std::move(filter); }

private:
    void refreshSize();
    void setPaused(bool paused);

    std::function<bool(const SDL_Event&)> eventFilter_;
    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool headless_ = false;
    bool vsync_ = false;
    bool paused_ = false;
    int width_ = 0, height_ = 0;
};

} // namespace rt
