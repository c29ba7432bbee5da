// The device the game runs on. This machine stands in for a phone: the device
// profile says which phone it pretends to be (Android API level, vibrator,
// language override, network override), and everything else is read from the
// machine (locale from the environment, network from its interfaces).
#pragma once
#include "platform/device/device_locale.h"
#include "platform/device/network_reachability.h"
#include <optional>
#include <string>

namespace rt {

struct DeviceProfile {
    std::string model = "desktop";
    int apiLevel = 30;
    bool hasVibrator = true;
    bool hasAmplitudeControl = true;
    std::optional<DeviceLocale> locale;                    // unset: from the environment
    std::optional<NetworkReachability> networkReachability;  // unset: from the interfaces
};

class Device {
public:
    static const DeviceProfile& profile();
    static void setProfile(DeviceProfile profile);
    // Back to the defaults above.
    static void resetProfile();

    static DeviceLocale locale();
    static std::string language() { return locale().language; }
    static std::string country() { return locale().country; }
    static NetworkReachability networkReachability();
    static bool isNetworkReachable() { return networkReachability() != NetworkReachability::NotReachable; }
};

} // namespace rt
