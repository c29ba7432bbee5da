/*
 * Opens one OpenAL output for the process and drives it either on the machine's own clock or, as a
 * loopback device, by the seconds passed to advance(). The constructor picks the output, sets up
 * the context and then publishes the object through currentDevice, which is how clips and mixer
 * groups reach it. Voices are held as raw pointers and are told about clock steps, listener moves
 * and the closing of the device. Samples are uploaded once per clip id and stay until the clip or
 * the device goes. A wave file starts with a header for zero frames, which flush() rewrites once
 * the real sizes are known.
 */
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_voice.h"
#include "platform/log/log.h"
#include <AL/al.h>
#include <AL/alc.h>
#if __has_include(<AL/alext.h>)
#include <AL/alext.h>
#define JR_AL_LOOPBACK 1
#endif
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>
#include <bit>
#include <cmath>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>

namespace rt {
namespace {

// Set as the last stage of a successful constructor and cleared by the destructor, so a device
// that failed to open is never visible here.
AudioDevice* currentDevice = nullptr;
// Owns the device that require() opens. Being a function-local static, it is ready whenever the
// first caller needs it.
std::unique_ptr<AudioDevice>& implicitDevice() {
    static std::unique_ptr<AudioDevice> d;
    return d;
}

ALCdevice* alDev(void* p) { return static_cast<ALCdevice*>(p); }

// Audio libraries below OpenAL print their own complaints while a device is
// probed; the one line the game shows about it is ours.
class QuietStderr {
public:
    // Works on the file descriptor, not the FILE, because other libraries may write to descriptor
    // 2 directly. The flush first sends already buffered text to the real stderr. The redirection
    // covers the whole process, so keep the object's scope short.
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        int null = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        // A negative saved_ means the constructor could not duplicate stderr and therefore did not
        // redirect it, so there is nothing to restore.
        if (saved_ >= 0) {
            dup2(saved_, STDERR_FILENO);
            close(saved_);
        }
    }

private:
    int saved_ = -1;
};

// Writes the lowest byte first whatever the host's order, as RIFF expects: 44100 is 0xAC44 and
// becomes 44 AC 00 00.
void put32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void put16(std::vector<unsigned char>& out, uint16_t v) {
    out.push_back(static_cast<unsigned char>(v));
    out.push_back(static_cast<unsigned char>(v >> 8));
}
// The terminating zero is not written, since RIFF tags are bare characters.
void putText(std::vector<unsigned char>& out, const char* text) {
    for (; *text; ++text) out.push_back(static_cast<unsigned char>(*text));
}

// Samples are interleaved 16-bit stereo, so one frame is two samples or 4 bytes. The loopback
// attributes, the scratch buffer and the wave header must all agree on this.
constexpr int kOutputChannels = 2;

} // namespace

const char* audioOutputKindName(AudioOutputKind kind) {
    switch (kind) {
    case AudioOutputKind::System: return "system";
    case AudioOutputKind::Null: return "null";
    case AudioOutputKind::WaveFile: return "wave file";
    }
    // Reached only for a value outside the enum.
    return "?";
}

AudioOutput AudioOutput::system(std::string deviceName) {
    AudioOutput o;
    o.kind = AudioOutputKind::System;
    o.deviceName = std::move(deviceName);
    return o;
}
AudioOutput AudioOutput::null(int sampleRate) {
    AudioOutput o;
    o.kind = AudioOutputKind::Null;
    o.sampleRate = sampleRate;
    return o;
}
AudioOutput AudioOutput::waveFile(std::string path, int sampleRate) {
    AudioOutput o;
    o.kind = AudioOutputKind::WaveFile;
    o.wavePath = std::move(path);
    o.sampleRate = sampleRate;
    return o;
}

AudioDevice* AudioDevice::current() { return currentDevice; }

// The returned reference lasts only until closeImplicit() runs or an explicit device is
// constructed, since that closes the implicit one.
AudioDevice& AudioDevice::require() {
    if (currentDevice) return *currentDevice;
    implicitDevice() = std::make_unique<AudioDevice>(AudioOutput::null());
    return *implicitDevice();
}

void AudioDevice::closeImplicit() { implicitDevice().reset(); }

AudioDevice::AudioDevice(const AudioOutput& output) {
    // An explicit device quietly replaces the implicit one, whose destructor clears currentDevice
    // so that the next check passes. Another explicit device is not replaced and leads to the
    // exception.
    if (currentDevice && currentDevice == implicitDevice().get()) closeImplicit();
    if (currentDevice) throw std::logic_error("AudioDevice: an audio device is already open; close it first");
    // The system output is exempt because its rate is read from the opened device.
    if (output.kind != AudioOutputKind::System && (output.sampleRate < 8000 || output.sampleRate > 192000))
        throw std::invalid_argument("AudioDevice: sample rate " + std::to_string(output.sampleRate) + " is out of range");

    switch (output.kind) {
    case AudioOutputKind::System:
        // When openSystem fails it leaves device_ and context_ null, so the loopback can be opened
        // in its place. From then on kind() reports Null and fellBack() tells the difference.
        if (!openSystem(output.deviceName)) {
            std::string which = output.deviceName.empty() ? "the default audio device" : "audio device '" + output.deviceName + "'";
            Log::warning("[AudioDevice] could not open " + which + "; using the null output");
            fellBack_ = true;
            openLoopback(44100);
            kind_ = AudioOutputKind::Null;
        }
        break;
    case AudioOutputKind::Null:
        openLoopback(output.sampleRate);
        kind_ = AudioOutputKind::Null;
        break;
    case AudioOutputKind::WaveFile: {
        if (output.wavePath.empty()) throw std::invalid_argument("AudioDevice: the wave-file output needs a file path");
        wave_ = std::fopen(output.wavePath.c_str(), "wb");
        if (!wave_) throw std::runtime_error("AudioDevice: cannot write wave file '" + output.wavePath + "'");
        wavePath_ = output.wavePath;
        openLoopback(output.sampleRate);
        kind_ = AudioOutputKind::WaveFile;
        // Reserves the header's 44 bytes at the start of the file, so that rendered samples are
        // appended behind them.
        writeWaveHeader();
        break;
    }
    }
    currentDevice = this;
    // The distance model and listener gain belong to the current context, so they can be set only
    // after an output has been opened.
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    alListenerf(AL_GAIN, listenerVolume_);
}

bool AudioDevice::openSystem(const std::string& name) {
    ALCdevice* device = nullptr;
    {
        // The inner scope restores stderr before the caller logs its own warning.
        QuietStderr quiet;
        device = alcOpenDevice(name.empty() ? nullptr : name.c_str());
    }
    if (!device) return false;
    device_ = device;
    const ALCchar* opened = alcGetString(device, ALC_ALL_DEVICES_SPECIFIER);
    deviceName_ = opened ? opened : name;
    // makeContext has no return value; a null context_ afterwards is its sign of failure.
    makeContext(nullptr);
    if (!context_) {
        alcCloseDevice(device);
        device_ = nullptr;
        return false;
    }
    // Stays 0 if the query gives nothing, in which case 44100 is assumed.
    ALCint rate = 0;
    alcGetIntegerv(device, ALC_FREQUENCY, 1, &rate);
    sampleRate_ = rate > 0 ? rate : 44100;
    kind_ = AudioOutputKind::System;
    return true;
}

void AudioDevice::openLoopback(int sampleRate) {
#ifndef JR_AL_LOOPBACK
    // The browser's OpenAL renders only to the page's audio: the null output is no device at all,
    // and OpenAL ignores calls without a current context.
    sampleRate_ = sampleRate;
    // loopback_ stays false on this path, so advance() and renderFrames() return at once.
    deviceName_ = "none";
    return;
#else
    // The loopback calls are an OpenAL extension and must be looked up at run time; a null pointer
    // means that the library lacks them.
    auto openLoop = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
    if (!openLoop || !supported) throw std::runtime_error("AudioDevice: this OpenAL has no loopback rendering (ALC_SOFT_loopback)");
    ALCdevice* device = openLoop(nullptr);
    if (!device) throw std::runtime_error("AudioDevice: cannot open an OpenAL loopback device");
    if (!supported(device, sampleRate, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) {
        alcCloseDevice(device);
        throw std::runtime_error("AudioDevice: OpenAL cannot render 16-bit stereo at " + std::to_string(sampleRate) + " Hz");
    }
    device_ = device;
    loopback_ = true;
    sampleRate_ = sampleRate;
    deviceName_ = "loopback";
    // A list of key and value pairs ended by 0. The format must match what renderFrames() reads
    // into its int16_t stereo buffer.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                 ALC_FREQUENCY, sampleRate, ALC_HRTF_SOFT, ALC_FALSE, 0};
    makeContext(attributes);
    if (!context_) {
        // This runs inside the constructor, and a constructor that throws gets no destructor call,
        // so the device has to be closed here.
        alcCloseDevice(device);
        device_ = nullptr;
        throw std::runtime_error("AudioDevice: cannot create an OpenAL context on the loopback device");
    }
#endif
}

void AudioDevice::makeContext(const int* attributes) {
    ALCcontext* context = alcCreateContext(alDev(device_), attributes);
    if (!context) return;
    if (!alcMakeContextCurrent(context)) {
        alcDestroyContext(context);
        return;
    }
    context_ = context;
}

AudioDevice::~AudioDevice() {
    // Voices outlive devices in tests and at shutdown; they go quiet and reattach on their next play.
    for (AudioVoice* voice : std::vector<AudioVoice*>(voices_)) voice->deviceClosing();
    voices_.clear();
    for (auto& [id, buffer] : buffers_) {
        ALuint b = buffer;
        alDeleteBuffers(1, &b);
    }
    buffers_.clear();
    // Skipped after closeWaveFile(), which nulls wave_. Failures here are logged, since a
    // destructor must not throw.
    if (wave_) {
        flush();
        std::fclose(wave_);
        wave_ = nullptr;
    }
    if (!waveError_.empty()) Log::error("[AudioDevice] " + waveError_);
    // The order matters: a context must not be current when it is destroyed, and a device can be
    // closed only once its contexts are gone.
    alcMakeContextCurrent(nullptr);
    if (context_) alcDestroyContext(static_cast<ALCcontext*>(context_));
    if (device_) alcCloseDevice(alDev(device_));
    if (currentDevice == this) currentDevice = nullptr;
}

void AudioDevice::advance(double seconds) {
    // Written as !(seconds > 0) so that NaN is rejected along with zero and negative steps.
    if (!loopback_ || !(seconds > 0)) return;
    if (clocksVoices()) {
        for (AudioVoice* voice : std::vector<AudioVoice*>(voices_)) voice->advanceClock(seconds);
        renderedFrames_ += static_cast<uint64_t>(seconds * sampleRate_);
        return;
    }
    // Carries the fraction of a frame over to the next call, so short steps do not lose time. At
    // 44100 Hz a step of 1/144 s is 306.25 frames: three calls render 306 and the fourth 307.
    pendingFrames_ += seconds * sampleRate_;
    auto frames = static_cast<size_t>(pendingFrames_);
    pendingFrames_ -= static_cast<double>(frames);
    renderFrames(frames);
}

void AudioDevice::renderFrames(size_t frames) {
    if (!loopback_) return;
#ifdef JR_AL_LOOPBACK
    static auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    constexpr size_t kChunk = 4096;
    scratch_.resize(kChunk * kOutputChannels);
    // Decided once per call. Without a playing voice the buffer is zeroed, because it still holds
    // the last mixed chunk, and OpenAL is not asked to render; mixedFrames_ then falls behind
    // renderedFrames_.
    bool mix = anyVoicePlaying();
    if (!mix) std::fill(scratch_.begin(), scratch_.end(), int16_t{0});
    while (frames > 0) {
        // 10000 frames are handled as chunks of 4096, 4096 and 1808.
        size_t n = std::min(frames, kChunk);
        if (mix) {
            render(alDev(device_), scratch_.data(), static_cast<ALCsizei>(n));
            mixedFrames_ += n;
        }
        if (wave_) {
            static_assert(std::endian::native == std::endian::little, "wave output writes host-order samples");
            waveCheck(std::fwrite(scratch_.data(), sizeof(int16_t), n * kOutputChannels, wave_) == n * kOutputChannels);
            waveFrames_ += n;
        }
        renderedFrames_ += n;
        frames -= n;
    }
#endif
}

bool AudioDevice::anyVoicePlaying() const {
    return std::any_of(voices_.begin(), voices_.end(), [](const AudioVoice* v) { return v->isPlaying(); });
}

// Can be called at any time while the file is open. One second at 44100 Hz gives 176400 data bytes
// and a RIFF size of 176436, where 36 is the rest of the header after the size field.
void AudioDevice::writeWaveHeader() {
    uint32_t dataBytes = static_cast<uint32_t>(waveFrames_ * kOutputChannels * 2);
    std::vector<unsigned char> h;
    putText(h, "RIFF");
    put32(h, 36 + dataBytes);
    putText(h, "WAVEfmt ");
    put32(h, 16);
    put16(h, 1);
    put16(h, kOutputChannels);
    put32(h, static_cast<uint32_t>(sampleRate_));
    put32(h, static_cast<uint32_t>(sampleRate_ * kOutputChannels * 2));
    put16(h, kOutputChannels * 2);
    put16(h, 16);
    putText(h, "data");
    put32(h, dataBytes);
    waveCheck(std::fseek(wave_, 0, SEEK_SET) == 0);
    waveCheck(std::fwrite(h.data(), 1, h.size(), wave_) == h.size());
    // Returns to the end so that the next rendered samples are appended, not written over the
    // first ones.
    waveCheck(std::fseek(wave_, 0, SEEK_END) == 0);
}

// Later failures are ignored, since they usually follow from the first. EIO stands in when errno
// is 0, so the message always gives a reason.
void AudioDevice::waveCheck(bool ok) {
    if (ok || !waveError_.empty()) return;
    waveError_ = "cannot write the sound file '" + wavePath_ + "': " + std::strerror(errno ? errno : EIO);
}

void AudioDevice::flush() {
    if (!wave_) return;
    writeWaveHeader();
    waveCheck(std::fflush(wave_) == 0);
}

void AudioDevice::closeWaveFile() {
    if (wave_) {
        // After this the file is complete, yet rendering may go on: with wave_ null,
        // renderFrames() just stops writing.
        flush();
        waveCheck(std::fclose(wave_) == 0);
        wave_ = nullptr;
    }
    if (!waveError_.empty()) {
        // Clearing the stored error before throwing keeps the destructor from reporting it a
        // second time.
        std::string error = std::move(waveError_);
        waveError_.clear();
        throw std::runtime_error(error);
    }
}

void AudioDevice::setListener(Vector3 position, Quaternion rotation) {
    // Skips the work for every voice when the listener has not moved.
    if (position == listenerPosition_ && rotation == listenerRotation_) return;
    listenerPosition_ = position;
    listenerRotation_ = rotation.normalized();
    // OpenAL's own listener gets no position here; each voice recomputes its place from the stored
    // pose. The loop runs over voices_ itself, so applyPosition() must not attach or detach.
    for (AudioVoice* voice : voices_) voice->applyPosition();
}

void AudioDevice::setListenerVolume(float volume) {
    // A negative volume becomes 0, and so does NaN, because std::max keeps its first argument when
    // the comparison fails.
    listenerVolume_ = std::max(0.0f, volume);
    alListenerf(AL_GAIN, listenerVolume_);
}

// Keyed by the clip's id, not its address, which a later clip could reuse. A refused upload is not
// stored, so the next call tries again.
unsigned AudioDevice::bufferFor(const AudioClip& clip) {
    if (auto it = buffers_.find(clip.id()); it != buffers_.end()) return it->second;
    ALuint buffer = 0;
    // Clears any older error, so that the check below concerns only this upload.
    alGetError();
    alGenBuffers(1, &buffer);
    const PcmSound& pcm = clip.pcm();
    alBufferData(buffer, pcm.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.samples.data(),
                 static_cast<ALsizei>(pcm.samples.size() * sizeof(int16_t)), pcm.sampleRate);
    if (ALenum err = alGetError(); err != AL_NO_ERROR) {
        alDeleteBuffers(1, &buffer);
        throw std::runtime_error("AudioDevice: OpenAL refused the samples of clip '" + clip.name() + "' (error " + std::to_string(err) + ")");
    }
    buffers_[clip.id()] = buffer;
    return buffer;
}

// Called by the clip's destructor. An id without a buffer is normal: the clip was never played on
// this device.
void AudioDevice::releaseClip(uint64_t clipId) {
    auto it = buffers_.find(clipId);
    if (it == buffers_.end()) return;
    ALuint b = it->second;
    alDeleteBuffers(1, &b);
    buffers_.erase(it);
}

// Attaching twice has no effect, so each voice is advanced and refreshed once.
void AudioDevice::attach(AudioVoice* voice) {
    if (std::find(voices_.begin(), voices_.end(), voice) == voices_.end()) voices_.push_back(voice);
}

void AudioDevice::detach(AudioVoice* voice) { voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end()); }

// Mixer groups call this after a volume change, because a voice's gain depends on them.
void AudioDevice::refreshVoices() {
    for (AudioVoice* voice : voices_) {
        voice->applyGain();
        voice->applyPosition();
    }
}

} // namespace rt
