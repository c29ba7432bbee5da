#include "platform/audio/audio_clip.h"
#include "platform/assets/assets.h"
#include "platform/audio/audio_device.h"
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace rt {
namespace {

std::atomic<uint64_t> nextClipId{1};

std::string baseName(const std::string& path) {
    std::string stem = std::filesystem::path(path).stem().string();
    return stem.empty() ? path : stem;
}

// Clips stay shared while anyone holds them; loading the same path again
// while one is alive returns it instead of decoding twice.
std::map<std::string, std::weak_ptr<AudioClip>>& cache() {
    static std::map<std::string, std::weak_ptr<AudioClip>> c;
    return c;
}

} // namespace

AudioClip::AudioClip(std::string name, PcmSound sound)
    : name_(std::move(name)), sound_(std::move(sound)), id_(nextClipId++) {
    if (sound_.channels != 1 && sound_.channels != 2)
        throw std::invalid_argument("audio clip '" + name_ + "': needs 1 or 2 channels, has " + std::to_string(sound_.channels));
    if (sound_.sampleRate <= 0) throw std::invalid_argument("audio clip '" + name_ + "': needs a positive sample rate");
}

AudioClip::~AudioClip() {
    if (AudioDevice* device = AudioDevice::current()) device->releaseClip(id_);
}

// The same folder every other asset comes from, so a test's asset root covers sounds too.
std::string AudioClip::assetRoot() { return Assets::root(); }

std::string AudioClip::resolve(const std::string& resourcePath) {
    if (resourcePath.empty()) return {};
    std::string base = assetRoot() + "/" + resourcePath;
    for (const char* ext : {".wav", ".ogg"}) {
        std::string file = base + ext;
        if (std::filesystem::is_regular_file(file)) return file;
    }
    // A path given with its extension is accepted as is.
    if (std::filesystem::is_regular_file(base)) return base;
    return {};
}

std::shared_ptr<AudioClip> AudioClip::tryLoad(const std::string& resourcePath) {
    std::string file = resolve(resourcePath);
    if (file.empty()) return nullptr;
    auto& c = cache();
    if (auto it = c.find(file); it != c.end())
        if (auto clip = it->second.lock()) return clip;
    auto clip = std::make_shared<AudioClip>(baseName(resourcePath), decodeSound(readFileBytes(file), file));
    clip->resourcePath_ = resourcePath;
    c[file] = clip;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::load(const std::string& resourcePath) {
    auto clip = tryLoad(resourcePath);
    if (!clip)
        throw SoundFileError("audio clip '" + resourcePath + "': no " + resourcePath + ".wav or .ogg under " + assetRoot());
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::fromFile(const std::string& filePath) {
    return std::make_shared<AudioClip>(baseName(filePath), decodeSound(readFileBytes(filePath), filePath));
}

} // namespace rt
