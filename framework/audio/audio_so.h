// Sound assets: designer records that decide clip, pitch, volume and loop
// when the audio manager tells them to play on a source.
#pragma once
#include "platform/assets/asset_record.h"

namespace rt {
class AudioSource;
}

namespace TolvarLib {

class AudioSO : public rt::AssetRecord {
public:
    virtual void play(rt::AudioSource* source) = 0;
    virtual void stop() = 0;
    virtual void resetIndexes() = 0;
    virtual float pitch() = 0;
    virtual void setPitch(float value) = 0;
    virtual int requiredCountForBatch() const = 0;
    virtual bool isLooped() const = 0;
    // The source the asset is bound to; null when idle or once that source is destroyed.
    virtual rt::AudioSource* source() const = 0;
    virtual void setSource(rt::AudioSource* source) = 0;
};

// How the manager makes an asset act on a source.
class IAudioInternal {
public:
    virtual ~IAudioInternal() = default;
    virtual void playInternal(rt::AudioSource* source) = 0;
    virtual void stopInternal() = 0;
    virtual void playBatchInternal(rt::AudioSource* source) = 0;
};

} // namespace TolvarLib
