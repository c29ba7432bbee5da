// A sound in memory, loaded by resource path from the asset folder:
// "sounds/click" is assets/sounds/click.wav or assets/sounds/click.ogg.
// Clips are shared: every source that plays one holds it.
#pragma once
#include "platform/audio/sound_file.h"
#include <memory>
#include <string>

namespace rt {

class AudioClip {
public:
    AudioClip(std::string name, PcmSound sound);
    ~AudioClip();
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;

    // Loads (or returns the already loaded) clip; throws SoundFileError when
    // there is no such sound or it cannot be decoded.
    static std::shared_ptr<AudioClip> load(const std::string& resourcePath);
    // As load, but an absent sound gives null; a damaged one still throws.
    static std::shared_ptr<AudioClip> tryLoad(const std::string& resourcePath);
    static std::shared_ptr<AudioClip> fromFile(const std::string& filePath);
    // The folder resource paths are relative to: Assets::root().
    static std::string assetRoot();
    // The file a resource path names, or "" when neither extension exists.
    static std::string resolve(const std::string& resourcePath);

    // The last path segment without extension ("click").
    const std::string& name() const { return name_; }
    // The path it was loaded by ("sounds/click"); empty for clips made in code.
    const std::string& resourcePath() const { return resourcePath_; }
    int channels() const { return sound_.channels; }
    int frequency() const { return sound_.sampleRate; }
    size_t samples() const { return sound_.frames(); }
    float length() const { return static_cast<float>(sound_.seconds()); }
    const PcmSound& pcm() const { return sound_; }
    // Unique per clip for the life of the process (keys the device's buffers).
    uint64_t id() const { return id_; }

private:
    std::string name_;
    std::string resourcePath_;
    PcmSound sound_;
    uint64_t id_;
};

} // namespace rt
