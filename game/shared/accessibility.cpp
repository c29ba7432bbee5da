/*
 * Reads and writes the colour-blind choice in the key-value store and turns storage exceptions
 * into a log entry and a plain false.
 */
#include "game/shared/accessibility.h"
#include "framework/core/dispatcher.h"
#include "game/shared/events.h"
#include "platform/log/log.h"
#include "platform/storage/key_value_store.h"
#include <exception>

namespace {
constexpr const char* kColorBlindKey = "colorBlindCues";
}

bool Accessibility::colorBlindCues() {
    // Without a readable store (no data folder yet) the usual palette stands.
    try {
        return rt::KeyValueStore::getInt(kColorBlindKey, 0) != 0;
    } catch (const std::exception& e) {
        rt::Log::warning(std::string("[Accessibility::colorBlindCues] ") + e.what());
        return false;
    }
}

bool Accessibility::setColorBlindCues(bool on) {
    // Listeners are told before the write, so the display follows the choice even if storing it
    // then fails; without a dispatcher the choice is still stored.
    if (auto* bus = TolvarLib::Dispatcher::instance())
        bus->dispatch(nullptr, TolvarLib::Event<bool>(Events::SETTINGS_COLOR_BLIND_CHANGED, on));
    try {
        rt::KeyValueStore::setInt(kColorBlindKey, on ? 1 : 0);
        rt::KeyValueStore::save();
        return true;
    } catch (const std::exception& e) {
        rt::Log::error(std::string("[Accessibility::setColorBlindCues] Error: ") + e.what());
        return false;
    }
}
