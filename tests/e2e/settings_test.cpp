// Sound and vibration switched off in the settings (as the popup saves them):
// the next launch's race is silent and sends no haptic feedback.
#include "run_game.h"
#include "platform/audio/sound_file.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <filesystem>

using namespace e2e;

// The settings are put in place by writing a save file before the launch, then a whole race is run
// on the same data folder. A miss rate of 1 makes sure there are crashes, which would otherwise
// give both sound and vibration.
TEST(Settings, SoundAndVibrationOffHoldForTheNextRace) {
    std::string dir = makeTempDir("settings-off");
    std::filesystem::create_directories(dir + "/data/savedata");
    auto w = runProgram(std::string(JR_BINARY_DIR) + "/apps/jelly-save/jelly-save",
                        {"write-data", dir + "/data/savedata/DataSO_0.sdata",
                         R"({"level":1,"version":100000,"sound":false,"disableHaptic":true})"});
    ASSERT_EQ(w.status, 0) << w.stderrText;
    auto r = runGame({"--no-render", "--autoplay", "--fixed-step", "--levels", "1", "--bot-miss-rate", "1",
                      "--data-dir", dir + "/data", "--summary", dir + "/s.json", "--audio-out", dir + "/a.wav"});
    ASSERT_EQ(r.status, 0) << r.stderrText;
    auto summary = nlohmann::json::parse(readFile(dir + "/s.json"));
    // Without a crash, the empty haptics list below would prove little.
    EXPECT_GT(summary["levels"].at(0)["crashes"].get<int>(), 0);  // crashes would have buzzed
    EXPECT_TRUE(summary["haptics"].empty()) << summary["haptics"].dump();
    EXPECT_TRUE(summary["sounds"].empty()) << summary["sounds"].dump();
    std::string wav = readFile(dir + "/a.wav");
    rt::PcmSound pcm = rt::decodeWav(std::span(reinterpret_cast<const uint8_t*>(wav.data()), wav.size()), "a.wav");
    // More than one second at 44100 frames a second. An empty recording would pass the loop below
    // without a single check.
    ASSERT_GT(pcm.frames(), 44100u);
    // ASSERT stops at the first sample that is not zero instead of reporting thousands.
    for (int16_t v : pcm.samples) ASSERT_EQ(v, 0);
}
