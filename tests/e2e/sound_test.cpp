// What a player hears and feels, through the real executable: the mixed WAV
// and the summary's sounds and haptics.
#include "run_game.h"
#include "platform/audio/sound_file.h"
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <cmath>
#include <filesystem>

using namespace e2e;
using nlohmann::json;

namespace {

// One race as recorded: the raw file bytes to compare two runs exactly, and the decoded samples to
// measure loudness and length.
struct Heard {
    json summary;
    std::string wavBytes;
    rt::PcmSound pcm;
};

// Plays one level on the data folder under dir, so a save placed there beforehand takes effect.
// The seed is fixed, which makes the race repeatable.
Heard race(const std::string& dir) {
    // A race with a crash that is still won (a bot that always misses loses to the computer jelly).
    auto r = runGame({"--no-render", "--autoplay", "--fixed-step", "--levels", "1", "--bot-miss-rate", "0.5", "--seed", "2",
                      "--data-dir", dir + "/data", "--summary", dir + "/s.json", "--audio-out", dir + "/a.wav"});
    EXPECT_EQ(r.status, 0) << r.stderrText.substr(0, 2000);
    Heard h;
    h.summary = json::parse(readFile(dir + "/s.json"));
    h.wavBytes = readFile(dir + "/a.wav");
    h.pcm = rt::decodeWav(std::span(reinterpret_cast<const uint8_t*>(h.wavBytes.data()), h.wavBytes.size()), "a.wav");
    return h;
}

// Root mean square over the samples of all channels: 3 and -4 give sqrt(25 / 2), about 3.54. The
// sum is a double because squares of loud samples would soon overflow an int. No samples gives 0,
// so a silence check must also check the length.
double rms(const rt::PcmSound& s) {
    double sum = 0;
    for (int16_t v : s.samples) sum += static_cast<double>(v) * v;
    return s.samples.empty() ? 0 : std::sqrt(sum / static_cast<double>(s.samples.size()));
}

} // namespace

TEST(Sound, ARaceIsHeardAndFeltTheSameEveryRun) {
    std::string dir = makeTempDir("sound");
    Heard h = race(dir);
    const json& level = h.summary["levels"].at(0);
    int passes = level["passes"], crashes = level["crashes"];
    ASSERT_GT(crashes, 0);
    EXPECT_EQ(h.summary["sounds"]["gate_pass"], passes);
    EXPECT_EQ(h.summary["sounds"]["gate_crash"], crashes);
    // The rival is heard while the race is on; its gates after the finish, under the end panel, are not.
    EXPECT_EQ(h.summary["sounds"].value("rival_pass", 0), level["enemy_passes"].get<int>());
    EXPECT_EQ(h.summary["sounds"].value("rival_crash", 0), level["enemy_crashes"].get<int>());
    bool won = level["outcome"] == "win";
    EXPECT_EQ(h.summary["sounds"][won ? "win_stinger" : "lose_wobble"], 1);
    EXPECT_EQ(h.summary["sounds"]["race_music"], 1);
    EXPECT_EQ(h.summary["haptics"]["FeedbackLight"], passes);
    EXPECT_EQ(h.summary["haptics"]["FeedbackHeavy"], crashes);
    EXPECT_EQ(h.summary["haptics"][won ? "FeedbackSuccess" : "FeedbackError"], 1);

    EXPECT_EQ(h.pcm.channels, 2);
    EXPECT_EQ(h.pcm.sampleRate, 44100);
    EXPECT_NEAR(h.pcm.seconds(), h.summary["frames"].get<int>() / 60.0, 0.05);
    EXPECT_GT(rms(h.pcm), 300);

    std::string again = makeTempDir("sound-again");
    EXPECT_TRUE(race(again).wavBytes == h.wavBytes) << "the same race mixed differently";
}

TEST(Sound, SoundOffInTheSaveIsSilentAndStillVibrates) {
    std::string dir = makeTempDir("sound-off");
    std::filesystem::create_directories(dir + "/data/savedata");
    auto w = runProgram(std::string(JR_BINARY_DIR) + "/apps/jelly-save/jelly-save",
                        {"write-data", dir + "/data/savedata/DataSO_0.sdata", R"({"level":1,"version":100000,"sound":false})"});
    ASSERT_EQ(w.status, 0) << w.stderrText;
    // Uses the folder that holds the prepared save, so the race starts with sound off but haptics
    // still on.
    Heard h = race(dir);
    EXPECT_TRUE(h.summary["sounds"].empty()) << h.summary["sounds"].dump();
    EXPECT_GT(h.summary["haptics"]["FeedbackHeavy"].get<int>(), 0);
    ASSERT_GT(h.pcm.frames(), 44100u);
    // An exact zero is right here: the root mean square is 0 only if each sample is 0.
    EXPECT_EQ(rms(h.pcm), 0.0);
}

// Mastered as loud as a phone game, in stereo: the rival's gates are heard
// quieter, to its lane's side.
TEST(Sound, TheRaceIsMasteredLoudInStereoWithTheRivalToItsSide) {
    std::string dir = makeTempDir("loudness");
    Heard h = race(dir);
    const json& level = h.summary["levels"].at(0);
    // Counted to the finish; the rival drives on while the end panel shows.
    EXPECT_GE(h.summary["sounds"].value("rival_pass", 0), level["enemy_passes"].get<int>());
    EXPECT_GE(h.summary["sounds"].value("rival_crash", 0), level["enemy_crashes"].get<int>());
    EXPECT_GT(level["enemy_passes"].get<int>() + level["enemy_crashes"].get<int>(), 0);

    double difference = 0;
    for (size_t i = 0; i + 1 < h.pcm.samples.size(); i += 2)
        difference = std::max(difference, std::fabs(double(h.pcm.samples[i]) - h.pcm.samples[i + 1]));
    EXPECT_GT(difference, 1000) << "the two channels are the same";

    auto r = runProgram("/usr/bin/ffmpeg", {"-hide_banner", "-nostats", "-i", dir + "/a.wav", "-af", "ebur128=peak=true",
                                            "-f", "null", "-"});
    ASSERT_EQ(r.status, 0) << r.stderrText.substr(0, 2000);
    auto after = [&](const std::string& label) {
        size_t at = r.stderrText.rfind(label);
        EXPECT_NE(at, std::string::npos) << label;
        return at == std::string::npos ? 0.0 : std::stod(r.stderrText.substr(at + label.size()));
    };
    const double integrated = after("I:"), truePeak = after("Peak:");
    EXPECT_NEAR(integrated, -16.0, 2.0) << "LUFS";
    EXPECT_LT(truePeak, -1.0) << "dBFS";
}
