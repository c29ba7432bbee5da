// The bot's command-line options (--autoplay, --bot-miss-rate, --levels), which the
// game registers with the application beside the runtime's own.
#pragma once
#include "platform/app/options.h"
#include <optional>
#include <vector>

struct AutoplayOptions {
    bool autoplay = false;
    float botMissRate = 0.1f;
    std::optional<int> levels;

    // The options, each writing into this object (which must outlive the parse).
    std::vector<rt::GameOption> gameOptions();
    // The rules between them once all are read; throws rt::OptionError.
    void check() const;
};
