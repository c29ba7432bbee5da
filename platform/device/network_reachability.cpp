/*
 * Derives network reachability in two steps: listNetworkInterfaces() condenses the getifaddrs()
 * list to one record per interface, and reachabilityOf() judges those records without touching the
 * system, so it can be given made-up ones.
 */
#include "platform/device/network_reachability.h"
#include <algorithm>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace rt {

const char* networkReachabilityName(NetworkReachability r) {
    switch (r) {
    case NetworkReachability::NotReachable: return "NotReachable";
    case NetworkReachability::ReachableViaCarrierDataNetwork: return "ReachableViaCarrierDataNetwork";
    case NetworkReachability::ReachableViaLocalAreaNetwork: return "ReachableViaLocalAreaNetwork";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

std::vector<NetworkInterface> listNetworkInterfaces() {
    std::vector<NetworkInterface> out;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return out;  // no answer reads as no network
    for (ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_name) continue;
        auto it = std::find_if(out.begin(), out.end(), [&](const NetworkInterface& i) { return i.name == a->ifa_name; });
        if (it == out.end()) {
            out.push_back(NetworkInterface{a->ifa_name});
            // push_back() may move the elements, so the iterator is taken afresh.
            it = out.end() - 1;
        }
        // Flags are only ever added: a name listed three times ends up with whatever any of its
        // entries reported.
        it->up = it->up || (a->ifa_flags & IFF_UP);
        it->running = it->running || (a->ifa_flags & IFF_RUNNING);
        it->loopback = it->loopback || (a->ifa_flags & IFF_LOOPBACK);
        // ifa_addr can be null, and entries of other address families do not count as an address.
        if (a->ifa_addr && (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6)) it->hasAddress = true;
    }
    freeifaddrs(list);
    return out;
}

// One qualifying interface is enough, while loopback alone gives NotReachable. The running flag
// plays no part in the decision.
NetworkReachability reachabilityOf(const std::vector<NetworkInterface>& interfaces) {
    bool any = std::any_of(interfaces.begin(), interfaces.end(),
                           [](const NetworkInterface& i) { return i.up && !i.loopback && i.hasAddress; });
    return any ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

NetworkReachability queryNetworkReachability() { return reachabilityOf(listNetworkInterfaces()); }

} // namespace rt
