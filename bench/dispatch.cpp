// Global dispatch cost against the number of listeners of one event name.
#include "framework/core/listener_helpers.h"
#include "platform/log/log.h"
#include "platform/runtime/runtime.h"
#include <benchmark/benchmark.h>

namespace {

// Measures what an event costs to deliver and a listener to register. A Counter subscribes itself
// to "BENCH" when enabled, and each delivery adds the event's value to its total, so the handler
// does next to no work.
struct Counter : rt::Behaviour {
    long long total = 0;
    void onEvent(rt::Object*, const TolvarLib::Event<int>& e) { total += e.data(); }
    void onEnable() override { TolvarLib::addListener(*this, "BENCH", TolvarLib::EventHandler<int>(this, &Counter::onEvent)); }
};

void BM_GlobalDispatch(benchmark::State& state) {
    rt::Log::setStderrEnabled(false);
    rt::Runtime::create({.fixedStep = true});
    for (int i = 0; i < state.range(0); ++i) rt::GameObject::create("listener").addComponent<Counter>();
    auto& bus = *TolvarLib::Dispatcher::instance();
    TolvarLib::Event<int> e("BENCH", 1);
    // The time is per dispatch, not per listener: with Arg(100), one iteration covers 100 handler
    // calls.
    for (auto _ : state) bus.dispatch(nullptr, e);
    state.counters["listeners"] = static_cast<double>(state.range(0));
    rt::Runtime::shutdown();
}
BENCHMARK(BM_GlobalDispatch)->Arg(1)->Arg(10)->Arg(100);

void BM_SubscribeUnsubscribe(benchmark::State& state) {
    rt::Log::setStderrEnabled(false);
    rt::Runtime::create({.fixedStep = true});
    auto& c = rt::GameObject::create("listener").addComponent<Counter>();
    for (auto _ : state) {
        c.setEnabled(false);
        // Re-enabling runs onEnable, which adds the handler again, so this removal pairs one
        // unsubscribe with one subscribe per iteration.
        TolvarLib::removeListener(c, "BENCH", TolvarLib::EventHandler<int>(&c, &Counter::onEvent));
        c.setEnabled(true);
    }
    rt::Runtime::shutdown();
}
BENCHMARK(BM_SubscribeUnsubscribe);

} // namespace
