#include "platform/app/dynamic_resolution.h"
#include <algorithm>
#include <cmath>

namespace rt {

namespace {

double median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + std::ptrdiff_t(v.size() / 2), v.end());
    return v[v.size() / 2];
}

} // namespace

float DynamicResolution::frame(double intervalMs, double workMs) {
    ++sinceMiss_;
    if (blocked_ > 0 && --blocked_ == 0) {
        ceiling_ = 1;
        probing_ = true;
    }
    // A long run without a miss forgets the misses before it.
    if (sinceMiss_ > 4 * kBlockFrames) blockFrames_ = kBlockFrames;
    intervals_.push_back(intervalMs);
    work_.push_back(workMs);
    if (int(intervals_.size()) < kWindow) return scale_;
    const double interval = median(intervals_), work = median(work_), budget = settings_.frameBudgetMs;
    intervals_.clear();
    work_.clear();
    if (interval > budget * 1.1) {
        // Drawing cost goes with the pixels, the square of the scale.
        const float cut = float(std::clamp(std::sqrt(budget / interval), 0.75, 0.95));
        // A climb back that missed again waits twice as long before the next.
        if (probing_) blockFrames_ = std::min(blockFrames_ * 2, 8 * kBlockFrames);
        probing_ = false;
        sinceMiss_ = 0;
        ceiling_ = std::min(ceiling_, scale_ * 0.9f);
        blocked_ = blockFrames_;
        scale_ = std::max(settings_.minScale, scale_ * cut);
    } else if (work < budget * 0.6 && scale_ < ceiling_) {
        scale_ = std::min(ceiling_, scale_ * 1.06f);
    }
    return scale_;
}

} // namespace rt
