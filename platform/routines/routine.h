// Routines: C++20 coroutines that run on a host component and resume once per
// frame in FrameStage::Routines (after update, before tweens).
//
//   rt::Routine blink(Light& l) {
//       while (true) { l.toggle(); co_await rt::waitSeconds(0.5f); }
//   }
//   rt::RoutineHandle h = rt::startRoutine(*this, blink(light));
//
// Rules the scheduler keeps:
// - startRoutine runs the routine at once up to its first suspension.
// - A host that is not active and enabled refuses the routine (error log).
// - Every wait lasts at least until the next frame's Routines stage. A wait of
//   S seconds started at time T resumes in the first Routines stage whose time
//   is at least T + S (game time for waitSeconds, real time for waitRealSeconds).
// - waitUntil/waitWhile test their condition once per Routines stage.
// - `co_await child()` runs a nested routine to its end; stopping the outer
//   routine stops the nested one too.
// - A routine ends when it returns, when stopped by handle or stopAllRoutines,
//   and when its host is disabled, deactivated or destroyed. Its coroutine frame
//   (with every local) is freed then.
// - An exception escaping a routine is logged as an error and ends it; one
//   escaping a nested routine is rethrown at the co_await in its parent.
// Coroutine lambdas must not capture by reference anything shorter-lived than
// the routine: the frame keeps the lambda's captures only while the lambda
// object itself lives, so prefer member functions or free functions.
#pragma once
#include "platform/runtime/runtime.h"
#if __has_include(<coroutine>)
#include <coroutine>
#else
// Older libc++ (the browser toolchain's) keeps the coroutine library under experimental.
#include <experimental/coroutine>
namespace std {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
} // namespace std
#endif
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace rt {

class RoutineScheduler;
namespace detail {
struct RoutineState;
}

class Routine {
public:
    struct promise_type {
        detail::RoutineState* state = nullptr;
        std::coroutine_handle<promise_type> parent;
        std::exception_ptr error;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    Routine(Routine&& o) noexcept : h_(o.h_) { o.h_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(h_); }

    // Awaiting a routine runs it as a nested step of the awaiting one.
    // Owns the nested frame while the parent waits on it.
    struct Awaiter {
        Handle child;
        explicit Awaiter(Handle h) : child(h) {}
        Awaiter(Awaiter&& o) noexcept : child(o.child) { o.child = {}; }
        Awaiter(const Awaiter&) = delete;
        ~Awaiter() {
            if (child) child.destroy();
        }
        bool await_ready() const noexcept { return false; }
        std::coroutine_handle<> await_suspend(Handle parent);
        void await_resume();
    };
    Awaiter operator co_await() & { return Awaiter{takeForAwait()}; }
    Awaiter operator co_await() && { return Awaiter{takeForAwait()}; }

    // The scheduler takes the frame over when the routine starts.
    Handle release() {
        Handle h = h_;
        h_ = {};
        return h;
    }

private:
    explicit Routine(Handle h) : h_(h) {}
    Handle takeForAwait();
    Handle h_;
};

// Reads as done once the routine has returned or been stopped; safe to keep and
// to copy after that, and after the runtime that ran it is gone.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool done() const;
    bool running() const { return !done(); }
    explicit operator bool() const { return running(); }
    void stop();
    bool operator==(const RoutineHandle& o) const { return state_.lock() == o.state_.lock(); }

private:
    friend class RoutineScheduler;
    explicit RoutineHandle(std::weak_ptr<detail::RoutineState> s) : state_(std::move(s)) {}
    std::weak_ptr<detail::RoutineState> state_;
};

namespace detail {

enum class WaitKind { None, Frame, GameSeconds, RealSeconds, Until, While };

struct RoutineState {
    RoutineScheduler* owner = nullptr;  // null once the scheduler is gone
    Component* host = nullptr;
    std::weak_ptr<int> hostLife;
    Routine::Handle root;
    Routine::Handle leaf;  // innermost running routine: the one to resume
    WaitKind wait = WaitKind::None;
    int waitFrame = 0;     // suspended during this frame
    double waitUntil = 0;  // clock value to reach
    std::function<bool()> condition;
    bool running = false;  // inside resume(): its frame cannot be freed yet
    bool finished = false;
};

// Awaitables reach their routine's state through the promise.
struct WaitAwaiter {
    WaitKind kind;
    float seconds = 0;
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};

} // namespace detail

// One frame.
inline detail::WaitAwaiter nextFrame() { return {detail::WaitKind::Frame, 0, nullptr}; }
// Seconds of game time (scaled by the time scale).
inline detail::WaitAwaiter waitSeconds(float seconds) { return {detail::WaitKind::GameSeconds, seconds, nullptr}; }
// Seconds of real time, ignoring the time scale.
inline detail::WaitAwaiter waitRealSeconds(float seconds) { return {detail::WaitKind::RealSeconds, seconds, nullptr}; }
// Until the condition holds / while it holds; tested once per frame.
inline detail::WaitAwaiter waitUntil(std::function<bool()> condition) {
    return {detail::WaitKind::Until, 0, std::move(condition)};
}
inline detail::WaitAwaiter waitWhile(std::function<bool()> condition) {
    return {detail::WaitKind::While, 0, std::move(condition)};
}

class RoutineScheduler : public FrameSystem {
public:
    RoutineScheduler() = default;
    ~RoutineScheduler() override;

    RoutineHandle start(Component& host, Routine routine);
    void stop(const RoutineHandle& handle);
    void stopAll(Component& host);
    // Routines still running on the host (or on every host).
    int count(const Component& host) const;
    int count() const;

    void frameStage(FrameStage stage) override;
    void componentDisabled(Component& c) override { stopAll(c); }
    void componentDestroyed(Component& c) override { stopAll(c); }

    double gameClock() const { return gameClock_; }
    double realClock() const;

private:
    friend struct detail::WaitAwaiter;
    friend class RoutineHandle;
    void resume(detail::RoutineState& s);
    void freeFrame(detail::RoutineState& s);
    void stopState(detail::RoutineState& s);
    bool ready(detail::RoutineState& s, int frame);
    void compact();

    std::vector<std::shared_ptr<detail::RoutineState>> states_;
    std::unordered_map<const Component*, int> hostCounts_;
    double gameClock_ = 0;
    size_t finishedCount_ = 0;
};

RoutineHandle startRoutine(Component& host, Routine routine);
void stopRoutine(const RoutineHandle& handle);
void stopAllRoutines(Component& host);

} // namespace rt
