// The audio part of the frame: after lateUpdate it moves spatial sources and
// the listener to their objects, then advances the device by the frame's
// unscaled time (which is what plays loopback outputs).
#pragma once
#include "platform/runtime/runtime.h"
#include <vector>

namespace rt {

class AudioSource;
class AudioListener;

class AudioSystem : public FrameSystem {
public:
    static AudioSystem& get() { return Runtime::current().system<AudioSystem>(); }
    static AudioSystem* find() { return Runtime::exists() ? Runtime::current().findSystem<AudioSystem>() : nullptr; }

    void add(AudioSource* source);
    void remove(AudioSource* source);
    void listenerEnabled(AudioListener* listener);
    void listenerDisabled(AudioListener* listener);
    AudioListener* listener() const { return listeners_.empty() ? nullptr : listeners_.back(); }

    void frameStage(FrameStage stage) override;

private:
    std::vector<AudioSource*> sources_;
    std::vector<AudioListener*> listeners_;  // enable order; the last one hears
};

} // namespace rt
