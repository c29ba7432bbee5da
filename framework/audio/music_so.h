// The music asset: one clip, loaded on demand from the packaged "Audio/"
// resources by name, played on a source the caller supplies and faded in and
// out with a volume tween.
#pragma once
#include "platform/audio/audio_fields.h"
#include "platform/assets/asset_record.h"
#include <functional>
#include <memory>
#include <string>

namespace rt {
class AudioSource;
}

namespace TolvarLib {

class MusicSO : public rt::AssetRecord {
public:
    static constexpr const char* kBasePath = "Audio/";

    std::string assetFullPath() const { return kBasePath + _assetName; }

    void play(rt::AudioSource* source);
    void stop(rt::AudioSource* source);
    void pause(rt::AudioSource* source);
    void resume(rt::AudioSource* source);
    void fadeIn(float duration, rt::AudioSource* source, std::function<void()> onComplete = {});
    void fadeOut(float duration, rt::AudioSource* source, std::function<void()> onComplete = {});
    // Stops any fade on the source where it stands: its volume tween and the
    // fades' monitors (which would otherwise wait for a volume that never comes).
    static void stopFade(rt::AudioSource* source);
    // Loads the clip when it is not set. A missing or damaged file logs one line and leaves it empty.
    void cache();
    const std::shared_ptr<rt::AudioClip>& music() const { return _music; }

    std::shared_ptr<rt::AudioClip> _music;
    std::string _assetName;
    float _volume = 1.0f;
    float _pitch = 1.0f;
    bool _loop = true;
    FIELDS(_music, _assetName, _volume, _pitch, _loop)

private:
    bool _cacheTried = false;
};

} // namespace TolvarLib
