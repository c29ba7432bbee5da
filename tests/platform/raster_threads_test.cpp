// Named worker threads are spread one to a core of the caller's own cores, and
// left alone when their names do not tell them apart.
#include "platform/gl/raster_threads.h"
#include <gtest/gtest.h>
#include <pthread.h>
#include <sched.h>
#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace rt;

namespace {

// Keeps named threads spinning while a test inspects their core masks. The constructor returns
// only after every name can be read from outside, because spreadRasterThreads finds threads by
// name.
struct Workers {
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;

    explicit Workers(const std::vector<std::string>& names) {
        for (const std::string& n : names)
            threads.emplace_back([this, n] {
                pthread_setname_np(pthread_self(), n.c_str());
                while (!stop) std::this_thread::yield();
            });
        // The names are set from inside each thread: wait until all are visible.
        for (auto& t : threads)
            while (true) {
                // Linux thread names hold at most 15 characters and a terminator, so 16 bytes are
                // enough.
                char name[16] = {0};
                pthread_getname_np(t.native_handle(), name, sizeof name);
                // rfind from position 0 tests for a prefix. Until a thread has renamed itself, its
                // earlier name shows here.
                if (std::string(name).rfind("jrspread", 0) == 0) break;
                std::this_thread::yield();
            }
    }
    ~Workers() {
        // The flag must be set before joining, or the spinning threads would never end.
        stop = true;
        for (auto& t : threads) t.join();
    }
    std::set<int> coresOf(std::thread& t) {
        cpu_set_t set;
        CPU_ZERO(&set);
        pthread_getaffinity_np(t.native_handle(), sizeof set, &set);
        std::set<int> out;
        for (int c = 0; c < CPU_SETSIZE; ++c)
            if (CPU_ISSET(c, &set)) out.insert(c);
        return out;
    }
};

std::vector<int> ownCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    sched_getaffinity(0, sizeof set, &set);
    std::vector<int> out;
    for (int c = 0; c < CPU_SETSIZE; ++c)
        if (CPU_ISSET(c, &set)) out.push_back(c);
    return out;
}

TEST(RasterThreadsTest, EachIndexedThreadGetsItsOwnCore) {
    std::vector<int> cores = ownCores();
    if (cores.size() < 2) GTEST_SKIP() << "needs two cores";
    // The names are in reverse order on purpose: threads[0] carries index 1 and has to get
    // cores[1], so the core follows the name and not the order of creation.
    Workers w({"jrspread-1", "jrspread-0"});
    EXPECT_EQ(spreadRasterThreads("jrspread-"), 2);
    EXPECT_EQ(w.coresOf(w.threads[1]), std::set<int>{cores[0]});
    EXPECT_EQ(w.coresOf(w.threads[0]), std::set<int>{cores[1]});
    EXPECT_EQ(ownCores(), cores) << "the calling thread keeps its cores";
}

TEST(RasterThreadsTest, ARepeatedIndexLeavesThemToTheScheduler) {
    std::vector<int> cores = ownCores();
    if (cores.size() < 2) GTEST_SKIP() << "needs two cores";
    Workers w({"jrspread-0", "jrspread-0"});
    EXPECT_EQ(spreadRasterThreads("jrspread-"), 0);
    // A mask as large as the caller's shows that no thread was pinned.
    EXPECT_EQ(w.coresOf(w.threads[0]).size(), cores.size());
}

} // namespace
