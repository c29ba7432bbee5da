/*
 * Logs the social client's life cycle to its sink and passes game-shown changes to a stored
 * callback. init() has to come before activateApp().
 */
#include "platform/device/social_client.h"
#include <stdexcept>

namespace rt {

SocialClient& SocialClient::instance() {
    static SocialClient client;
    return client;
}

void SocialClient::init(InitCallback onInitComplete, GameShownCallback onGameShown) {
    // A non-empty handler replaces the stored one even on a repeated init; an empty one leaves it
    // alone.
    if (onGameShown) onGameShown_ = std::move(onGameShown);
    if (!initialized_) {
        sink_.append({{"type", "init"}});
        // Set after the write, so if that throws, init() can be tried again.
        initialized_ = true;
    }
    if (onInitComplete) onInitComplete();
}

void SocialClient::activateApp() {
    if (!initialized_) throw std::logic_error("SocialClient: activateApp() before init()");
    sink_.append({{"type", "activate_app"}});
    ++activations_;
}

void SocialClient::setGameShown(bool shown) {
    // Before init() only the log line is left out; the callback still runs.
    if (initialized_) sink_.append({{"type", shown ? "game_shown" : "game_hidden"}});
    if (onGameShown_) onGameShown_(shown);
}

void SocialClient::reset() {
    initialized_ = false;
    activations_ = 0;
    onGameShown_ = nullptr;
    sink_.setFolder({});
    sink_.resetSequence();
}

} // namespace rt
