/*
 * Drives a tree of particle systems as one effect and polls it on update to notice the end. The
 * _playing flag gates that poll, so an effect stopped by hand is not released from here and its
 * caller has to do that.
 */
#include "framework/vfx/particle_vfx.h"
#include "platform/assets/type_registry.h"
#include "platform/render/particle_system.h"

RT_REGISTER_COMPONENT_AS(TolvarLib::ParticleVFX, "ParticleVFX")

namespace TolvarLib {

std::vector<rt::ParticleSystem*> ParticleVFX::systems() const { return getComponentsInChildren<rt::ParticleSystem>(true); }

void ParticleVFX::play() {
    for (rt::ParticleSystem* p : systems()) {
        p->stop(true);
        p->play();
    }
    _playing = true;
    _isPlayed = true;
}

void ParticleVFX::pause() {
    for (rt::ParticleSystem* p : systems()) p->pause();
}

void ParticleVFX::onResume() {
    for (rt::ParticleSystem* p : systems()) p->play();
}

void ParticleVFX::stop() {
    for (rt::ParticleSystem* p : systems()) p->stop(true);
    _playing = false;
}

void ParticleVFX::onUpdate() {
    if (!_playing) return;
    for (rt::ParticleSystem* p : systems())
        if (p->isAlive()) return;
    // Cleared before the release, so a reused effect does not hand itself back until play is
    // called again.
    _playing = false;
    release();
}

} // namespace TolvarLib
