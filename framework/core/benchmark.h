// Named stopwatches for ad-hoc timing in logs.
#pragma once
#include <string>

namespace TolvarLib {

class Benchmark {
public:
    // Starts a stopwatch under name; a name already running keeps its first start.
    static void start(const std::string& name);
    // Logs "[Benchmark::<name>] Elapsed Time: <ms>ms" and forgets it; silent for unknown names.
    static void stop(const std::string& name);
};

} // namespace TolvarLib
