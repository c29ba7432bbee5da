#include "platform/audio/audio_clip.h"
#include "platform/assets/assets.h"
#include "platform/audio/audio_device.h"
#include <algorithm>
#include <atomic>
#include <deque>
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
// while one is alive returns it instead of decoding twice. The clips loaded
// last are also kept a while after their last holder lets go (a race's music
// comes back at every race), within a bound on their samples. A file changed
// on disk since its clip was decoded is decoded again.
struct CachedClip {
    std::weak_ptr<AudioClip> clip;
    std::filesystem::file_time_type modified;
    uintmax_t size = 0;
};
struct ClipCache {
    std::map<std::string, CachedClip> byFile;
    std::deque<std::shared_ptr<AudioClip>> kept;  // oldest first
    size_t keptSamples = 0;
};
constexpr size_t kKeptSamples = size_t(8) << 20;  // 16 MiB of 16-bit samples

ClipCache& cache() {
    static ClipCache c;
    return c;
}

// Makes the clip the newest kept one, dropping the oldest beyond the bound.
void keep(ClipCache& c, const std::shared_ptr<AudioClip>& clip) {
    if (auto it = std::find(c.kept.begin(), c.kept.end(), clip); it != c.kept.end()) {
        c.kept.erase(it);
    } else {
        c.keptSamples += clip->pcm().samples.size();
    }
    c.kept.push_back(clip);
    while (c.keptSamples > kKeptSamples && !c.kept.empty()) {
        c.keptSamples -= c.kept.front()->pcm().samples.size();
        c.kept.pop_front();
    }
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
    std::string base = Assets::resolve(resourcePath);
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
    ClipCache& c = cache();
    std::error_code error;
    const auto modified = std::filesystem::last_write_time(file, error);
    const uintmax_t size = std::filesystem::file_size(file, error);
    if (auto it = c.byFile.find(file); it != c.byFile.end() && it->second.modified == modified && it->second.size == size)
        if (auto clip = it->second.clip.lock()) {
            keep(c, clip);
            return clip;
        }
    auto clip = std::make_shared<AudioClip>(baseName(resourcePath), decodeSound(readFileBytes(file), file));
    clip->resourcePath_ = resourcePath;
    c.byFile[file] = {clip, modified, size};
    keep(c, clip);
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
