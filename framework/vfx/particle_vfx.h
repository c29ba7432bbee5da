// A pooled effect made of particle systems (its own and its children's): play
// restarts them all, and once none is alive any more the effect gives itself
// back to its pool.
#pragma once
#include "framework/vfx/vfx_component.h"
#include <vector>

namespace rt {
class ParticleSystem;
}

namespace TolvarLib {

class ParticleVFX : public VFXComponent {
public:
    void play() override;
    void pause() override;
    void stop() override;
    bool isPlaying() const override { return _playing; }
    void onUpdate() override;
    void onSuspend() override { pause(); }
    void onResume() override;

private:
    std::vector<rt::ParticleSystem*> systems() const;
    bool _playing = false;
};

} // namespace TolvarLib
