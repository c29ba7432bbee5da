// The sound-effect asset: clips played in turn or at random with a ranged
// volume and pitch, a pitch that can climb step by step on successive plays,
// and a second set of batch clips. Its play state (next clip, pitch step,
// bound source) is shared by everyone who names the same record.
#pragma once
#include "framework/audio/audio_so.h"
#include "framework/core/ranged_float.h"
#include "platform/audio/audio_fields.h"
#include "platform/object/object.h"
#include <memory>
#include <vector>

namespace rt {
class AudioSource;
}

namespace TolvarLib {

class BasicAudioSO : public AudioSO, public IAudioInternal {
public:
    void play(rt::AudioSource* source) override;
    void stop() override;
    void resetIndexes() override;
    // Reading sets the bound source's pitch to the low end of the range first.
    float pitch() override;
    void setPitch(float value) override;
    int requiredCountForBatch() const override { return _requiredCountForBatch; }
    bool isLooped() const override { return _loop; }
    rt::AudioSource* source() const override { return _source.get(); }
    void setSource(rt::AudioSource* source) override { _source = source; }

    void playInternal(rt::AudioSource* source) override;
    void stopInternal() override;
    void playBatchInternal(rt::AudioSource* source) override;

    // Authoring aids that bypass the manager.
    void testPlay(rt::AudioSource* source);
    void testStop();
    void testBatch(rt::AudioSource* source);

    std::vector<std::shared_ptr<rt::AudioClip>> _clips;
    std::vector<std::shared_ptr<rt::AudioClip>> _batch;
    int _requiredCountForBatch = 3;
    RangedFloat _volume{1.0f};
    RangedFloat _batchVolume{1.0f};
    RangedFloat _pitch{1.0f};
    int _pitchStepCount = 10;
    bool _randomClipPlay = false;
    bool _randomPitch = false;
    bool _usePitch = false;
    bool _loop = false;
    int _clipPlayIndex = 0;
    int _batchPlayIndex = 0;
    int _pitchStep = 0;

    FIELDS(_clips, _batch, _requiredCountForBatch, _volume, _batchVolume, _pitch, _pitchStepCount, _randomClipPlay,
           _randomPitch, _usePitch, _loop, _clipPlayIndex, _batchPlayIndex, _pitchStep)

private:
    float steppedPitch(float t);
    const std::shared_ptr<rt::AudioClip>& pickClip(const std::vector<std::shared_ptr<rt::AudioClip>>& clips, int& index);
    rt::Ref<rt::AudioSource> _source;
};

} // namespace TolvarLib
