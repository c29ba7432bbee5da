// Browser driver over Emscripten's HTML5 API: a WebGL 2 (OpenGL ES 3.0) context
// on the page's canvas "#canvas", sized to the CSS box times the device pixel
// ratio, or less where that would pass the pixel budget. Touch (every finger), mouse, keys, resize and page visibility become
// BackendEvents. Frames run on the browser's animation frames, which present
// the canvas themselves: swapBuffers and vsync are the browser's.
#pragma once
#include "platform/backend/backend.h"

namespace rt {

class WebBackend : public Backend {
public:
    // Throws std::runtime_error when the browser has no WebGL 2.
    explicit WebBackend(const BackendConfig& config);
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    const char* name() const override { return "web"; }
    bool headless() const override { return false; }
    void pollEvents() override;
    void swapBuffers() override {}
    void setVsync(bool) override {}
    bool vsync() const override { return true; }
    int drawableWidth() const override { return width_; }
    int drawableHeight() const override { return height_; }
    double seconds() const override;
    // Lowers the pixel ratio until the canvas fits (takes effect at the next pollEvents).
    void setPixelBudget(long long pixels) override { pixelBudget_ = pixels; }
    void sleepSeconds(double) override {}

    // Called from the page's event callbacks.
    void queue(BackendEvent e) { queue_.push_back(std::move(e)); }
    void setHidden(bool hidden);
    // Canvas pixels per CSS pixel, for event positions.
    double pixelRatio() const { return pixelRatio_; }

private:
    // Matches the canvas' pixel size to its CSS box; true when it changed.
    bool fitCanvas();

    int context_ = 0;
    int width_ = 0, height_ = 0;
    double pixelRatio_ = 1;
    long long pixelBudget_ = 0;
    bool hidden_ = false;
};

} // namespace rt
