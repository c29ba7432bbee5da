/*
 * Keeps one process-wide DeviceProfile and answers device queries from it, asking the environment
 * or the network interfaces for what the profile leaves unset. setProfile() checks before it
 * assigns, so a rejected profile leaves the current one in place.
 */
#include "platform/device/device.h"
#include <stdexcept>

namespace rt {
namespace {
DeviceProfile& current() {
    static DeviceProfile p;
    return p;
}
} // namespace

// The reference is to the shared object, so a later setProfile() shows through it.
const DeviceProfile& Device::profile() { return current(); }

void Device::setProfile(DeviceProfile profile) {
    if (profile.apiLevel < 1) throw std::invalid_argument("DeviceProfile: API level must be 1 or more, got " + std::to_string(profile.apiLevel));
    if (profile.locale && (profile.locale->language.empty()))
        throw std::invalid_argument("DeviceProfile: a locale override needs a language");
    current() = std::move(profile);
}

void Device::resetProfile() { current() = DeviceProfile{}; }

DeviceLocale Device::locale() {
    if (current().locale) return *current().locale;
    return localeFromEnvironment();
}

NetworkReachability Device::networkReachability() {
    if (current().networkReachability) return *current().networkReachability;
    return queryNetworkReachability();
}

} // namespace rt
