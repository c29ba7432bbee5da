// What the framework's own services read of the player's progress: the saved
// level and the start of the current run. The progress record supplies it, so
// core code needs only this, not the record or the save layer.
#pragma once
#include <cstdint>

namespace TolvarLib {

class IPlayerProgress {
public:
    virtual int progressLevel() const = 0;
    virtual std::int64_t runStartTime() const = 0;  // seconds since 1970-01-01 UTC

protected:
    ~IPlayerProgress() = default;
};

} // namespace TolvarLib
