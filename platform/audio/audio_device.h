// The audio output: one OpenAL device and context for the process.
//
// Outputs:
//  - system: the machine's device (OpenAL picks its backend; ALSOFT_DRIVERS
//    and alsoft.conf apply, so its own "wave" backend works here too). When
//    no device opens, the null output takes over with one warning line.
//  - null: mixes and discards. Headless runs use it.
//  - wave file: mixes into a 16-bit stereo RIFF/WAVE file, for tests that listen.
// Null and wave-file outputs are OpenAL loopback devices clocked by the game:
// the frame loop calls advance() with the frame's unscaled seconds, so sources
// finish playing after as much game time as their length, also in fixed step.
// Mixing is the costly part, so it happens only where someone listens: the
// null output never mixes (voices keep their own clock of playback position),
// and the wave file mixes only while a voice plays (silence is written as is).
#pragma once
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace rt {

class AudioClip;
class AudioVoice;

enum class AudioOutputKind { System, Null, WaveFile };
const char* audioOutputKindName(AudioOutputKind kind);

struct AudioOutput {
    AudioOutputKind kind = AudioOutputKind::System;
    std::string deviceName;  // system: "" is the default device
    std::string wavePath;    // wave file
    int sampleRate = 44100;  // null and wave file

    static AudioOutput system(std::string deviceName = {});
    static AudioOutput null(int sampleRate = 44100);
    static AudioOutput waveFile(std::string path, int sampleRate = 44100);
};

class AudioDevice {
public:
    // Opens the output and makes it current. Only one device is open at a time.
    explicit AudioDevice(const AudioOutput& output = AudioOutput::system());
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The open device, or null.
    static AudioDevice* current();
    // The open device; opens a null output owned by the runtime when there is none,
    // so sources created without an explicit device still work.
    static AudioDevice& require();
    // Closes the device require() opened, if it did.
    static void closeImplicit();

    // What actually plays, after any fallback.
    AudioOutputKind kind() const { return kind_; }
    bool fellBack() const { return fellBack_; }
    int sampleRate() const { return sampleRate_; }
    const std::string& deviceName() const { return deviceName_; }
    const std::string& wavePath() const { return wavePath_; }

    // Loopback outputs only play while rendered; the system output runs on its own clock.
    void advance(double seconds);
    void renderFrames(size_t frames);
    uint64_t renderedFrames() const { return renderedFrames_; }
    // Frames OpenAL actually mixed (the rest were silence or not mixed at all).
    uint64_t mixedFrames() const { return mixedFrames_; }
    // Whether voices on this device keep their own clock instead of being mixed.
    bool clocksVoices() const { return kind_ == AudioOutputKind::Null; }
    // Writes the wave file's sizes so far, then closes it; throws naming the file
    // when any write to it failed (a full disk). Also done, logged, on destruction.
    void closeWaveFile();
    // Writes the wave file's sizes so far (also done on close).
    void flush();

    // One listener. Spatial sources are placed relative to it.
    void setListener(Vector3 position, Quaternion rotation);
    Vector3 listenerPosition() const { return listenerPosition_; }
    Quaternion listenerRotation() const { return listenerRotation_; }
    void setListenerVolume(float volume);
    float listenerVolume() const { return listenerVolume_; }

    // Used by voices and clips.
    unsigned bufferFor(const AudioClip& clip);
    void releaseClip(uint64_t clipId);
    void attach(AudioVoice* voice);
    void detach(AudioVoice* voice);
    // Re-applies gains and positions to every voice (mixer or listener changed).
    void refreshVoices();
    size_t voiceCount() const { return voices_.size(); }

private:
    bool openSystem(const std::string& name);
    void openLoopback(int sampleRate);
    void makeContext(const int* attributes);
    void writeWaveHeader();
    // Keeps the first failed write's reason.
    void waveCheck(bool ok);
    bool anyVoicePlaying() const;

    void* device_ = nullptr;   // ALCdevice*
    void* context_ = nullptr;  // ALCcontext*
    bool loopback_ = false;
    AudioOutputKind kind_ = AudioOutputKind::Null;
    bool fellBack_ = false;
    int sampleRate_ = 44100;
    std::string deviceName_;
    std::string wavePath_;
    std::FILE* wave_ = nullptr;
    std::string waveError_;
    uint64_t waveFrames_ = 0;
    double pendingFrames_ = 0;
    uint64_t renderedFrames_ = 0;
    uint64_t mixedFrames_ = 0;
    std::vector<int16_t> scratch_;
    std::unordered_map<uint64_t, unsigned> buffers_;
    std::vector<AudioVoice*> voices_;
    Vector3 listenerPosition_;
    Quaternion listenerRotation_ = Quaternion::identity();
    float listenerVolume_ = 1.0f;
};

} // namespace rt
