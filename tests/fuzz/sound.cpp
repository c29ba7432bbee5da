// Sound files: RIFF/WAVE and Ogg Vorbis.
#include "fuzz_support.h"
#include "platform/audio/sound_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        rt::PcmSound sound = rt::decodeSound({data, size}, "fuzz");
        // A sound that decodes must be mono or stereo with a positive rate; SoundFileError is an
        // accepted refusal.
        if (sound.channels < 1 || sound.channels > 2 || sound.sampleRate <= 0) std::abort();
    } catch (const rt::SoundFileError&) {
    }
    return 0;
}
