// Carries the runtime's frame settings to the backend once per frame: a change
// of the vertical-sync count reaches the window, and without vertical sync the
// loop sleeps to the target frame rate.
#pragma once
#include "platform/backend/backend.h"

namespace rt {

class Runtime;

class FramePacer {
public:
    // `appliedVSyncCount` is the count the backend was opened with.
    FramePacer(Backend& backend, int appliedVSyncCount) : backend_(backend), appliedVSync_(appliedVSyncCount) {}

    // Before the swap: passes a changed vertical-sync count on to the backend.
    void applySettings(const Runtime& runtime);
    // After the swap: sleeps out the rest of the frame when nothing else paces
    // it (vertical sync off or refused, a positive target frame rate).
    void pace(const Runtime& runtime);

private:
    Backend& backend_;
    int appliedVSync_;
    double deadline_ = -1;  // backend seconds at which the next frame may begin
};

} // namespace rt
