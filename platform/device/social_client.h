// The social-network client: initialise with two callbacks (initialisation
// finished; the client covers or uncovers the game), and report app
// activations. Its local sink is "social.jsonl" in the data folder:
//   {"seq":1,"time":"...Z","type":"init"}  {"seq":2,...,"type":"activate_app"}
// Initialisation needs no network here, so it completes inside init(), which
// calls the first callback before returning. The stand-in never covers the
// game by itself; setGameShown() plays that part for tests and tools.
#pragma once
#include "platform/device/json_lines_sink.h"
#include <functional>
#include <string>

namespace rt {

class SocialClient {
public:
    static constexpr const char* FILE_NAME = "social.jsonl";
    using InitCallback = std::function<void()>;
    using GameShownCallback = std::function<void(bool isGameShown)>;

    static SocialClient& instance();

    bool isInitialized() const { return initialized_; }
    // A second init while initialised only calls the new init callback.
    void init(InitCallback onInitComplete = {}, GameShownCallback onGameShown = {});
    // Before init this is a programmer error and throws.
    void activateApp();
    // The client shows (true) or hides (false) the game.
    void setGameShown(bool shown);
    int activations() const { return activations_; }

    void setFolder(std::string folder) { sink_.setFolder(std::move(folder)); }
    std::string filePath() const { return sink_.filePath(); }
    void reset();

private:
    JsonLinesSink sink_{FILE_NAME};
    bool initialized_ = false;
    int activations_ = 0;
    GameShownCallback onGameShown_;
};

} // namespace rt
