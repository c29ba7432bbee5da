// Dynamic resolution: keeps frames within a time budget by scaling the 3D
// scene's resolution (Graphics::setSceneScale) down when the frames of the
// last few moments miss the budget, and back up, a step at a time, when the
// frame's own work leaves room. A scale that missed is not tried again for a
// while, twice as long after each climb back that missed again, so the scale
// settles instead of swinging.
#pragma once
#include <vector>

namespace rt {

class DynamicResolution {
public:
    struct Settings {
        double frameBudgetMs = 1000.0 / 60.0;
        float minScale = 0.5f;
    };
    explicit DynamicResolution(Settings settings) : settings_(settings) {}

    // One frame: the time since the frame before it (vsync waits included) and
    // the time its own work took. Returns the scale for the next frames.
    float frame(double intervalMs, double workMs);
    float scale() const { return scale_; }

    // Frames judged together, and the frames a scale that missed first stays out of reach.
    static constexpr int kWindow = 12;
    static constexpr int kBlockFrames = 300;

private:
    Settings settings_;
    float scale_ = 1;
    float ceiling_ = 1;  // above it frames missed not long ago
    int blocked_ = 0;    // frames until the ceiling lifts
    int blockFrames_ = kBlockFrames;
    int sinceMiss_ = 0;
    bool probing_ = false;  // climbing since the ceiling last lifted
    std::vector<double> intervals_, work_;
};

} // namespace rt
