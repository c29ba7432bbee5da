#include "platform/app/frame_pacer.h"
#include "platform/runtime/runtime.h"

namespace rt {

void FramePacer::applySettings(const Runtime& runtime) {
    int want = runtime.vSyncCount();
    if (want == appliedVSync_) return;
    appliedVSync_ = want;
    backend_.setVsync(want > 0);
}

void FramePacer::pace(const Runtime& runtime) {
    int fps = runtime.targetFrameRate();
    if (fps <= 0 || backend_.vsync()) {
        deadline_ = -1;
        return;
    }
    double budget = 1.0 / fps, now = backend_.seconds();
    // Deadlines, not per-frame sleeps, so coarse sleeps average out; a frame
    // that ran long is not caught up on.
    if (deadline_ < 0 || now - deadline_ > budget) deadline_ = now;
    deadline_ += budget;
    if (deadline_ > now) backend_.sleepSeconds(deadline_ - now);
}

} // namespace rt
