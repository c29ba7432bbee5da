// The system output through OpenAL's own "wave" backend, which writes what the
// device plays to a file in real time. OpenAL reads its backend settings once
// per process, so the playing half runs in a child process of this test.
#include "audio/audio_test_util.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_voice.h"
#include <gtest/gtest.h>
#include <chrono>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// POSIX leaves the declaration of environ to the program.
extern char** environ;

namespace rt {
namespace {

TEST(SystemOutput, OpenAlWaveBackendRecordsWhatPlays) {
    // The variable tells the two roles apart: set in the child, which plays and returns, and
    // absent in the parent, which spawns and then checks the file.
    if (const char* child = std::getenv("JR_AUDIO_WAVE_CHILD"); child && *child) {
        AudioDevice device(AudioOutput::system());
        ASSERT_EQ(device.kind(), AudioOutputKind::System);
        AudioVoice voice;
        voice.setClip(std::make_shared<AudioClip>("tone", test::tone(0.3, 440)));
        voice.play();
        // This device plays in real time, so the loop sleeps instead of advancing a clock, for at
        // most about 5 seconds.
        for (int i = 0; i < 500 && voice.isPlaying(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_FALSE(voice.isPlaying());
        // Leaves some time after the voice ends before the device closes.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return;
    }
    test::TempDir dir;
    std::string wave = dir.file("system.wav"), conf = dir.file("alsoft.conf");
    std::ofstream(conf) << "[general]\ndrivers = wave\nsample-type = int16\nchannels = stereo\n[wave]\nfile = " << wave << "\n";
    std::vector<std::string> env = {"JR_AUDIO_WAVE_CHILD=1", "ALSOFT_CONF=" + conf, "ALSOFT_DRIVERS=wave"};
    // Inherited ALSOFT_ settings are dropped so they can't compete with the ones above.
    for (char** e = environ; *e; ++e)
        if (!std::string_view(*e).starts_with("ALSOFT_") && !std::string_view(*e).starts_with("JR_AUDIO_WAVE_CHILD")) env.push_back(*e);
    std::vector<char*> envp;
    // These pointers refer into the strings of env, which must not change until the spawn is done.
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    // Limits the child to this one test.
    std::string filter = "--gtest_filter=SystemOutput.OpenAlWaveBackendRecordsWhatPlays";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t pid = 0;
    // posix_spawn returns an error number, with 0 for success.
    ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // A failed check in the child makes its exit status nonzero and so fails the parent too.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the playing process failed";

    auto out = decodeWav(readFileBytes(wave), wave);
    auto a = test::analyse(out);
    EXPECT_GT(a.rms, 1000);
    EXPECT_NEAR(a.audibleSeconds, 0.3, 0.02);
    EXPECT_NEAR(a.frequency, 440, 15);
}

} // namespace
} // namespace rt
