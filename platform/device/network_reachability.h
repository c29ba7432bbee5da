// Whether the device can reach a network, from the machine's interfaces: an
// interface that is up, not loopback and has an IPv4 or IPv6 address means
// reachable via local area network; none means not reachable. (A desktop has
// no carrier data network; the value exists because phones report it.)
#pragma once
#include <string>
#include <vector>

namespace rt {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };
const char* networkReachabilityName(NetworkReachability r);

struct NetworkInterface {
    std::string name;
    bool up = false;
    bool running = false;
    bool loopback = false;
    bool hasAddress = false;  // an IPv4 or IPv6 address
};

// The machine's interfaces, merged per name (getifaddrs lists one entry per address).
std::vector<NetworkInterface> listNetworkInterfaces();
NetworkReachability reachabilityOf(const std::vector<NetworkInterface>& interfaces);
// A fresh query each call.
NetworkReachability queryNetworkReachability();

} // namespace rt
