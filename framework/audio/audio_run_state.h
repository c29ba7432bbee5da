// Per-run bookkeeping of the sound services: plays started, by asset name (the
// run summary lists them), and the random source of clip, volume and pitch
// picks. That source is kept apart from the game's so that sound never
// changes a race.
#pragma once
#include "platform/math/random.h"
#include "platform/runtime/runtime.h"
#include <map>
#include <string>

namespace TolvarLib {

struct AudioRunState final : rt::FrameSystem {
    std::map<std::string, int> plays;
    rt::RandomSource random{0x50D1u};

    static AudioRunState& get() { return rt::Runtime::current().system<AudioRunState>(); }
    static void countPlay(const std::string& assetName) { ++get().plays[assetName]; }
};

} // namespace TolvarLib
