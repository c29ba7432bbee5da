/*
 * Runs coroutines on behalf of host components and decides frame by frame which of them continue.
 * start() takes the coroutine frame out of a Routine, puts it in a shared state and runs it to its
 * first wait. Awaiters write the wake-up condition into that state, and frameStage() tests it and
 * resumes the innermost coroutine. Stopping marks the state finished at once, while the frame is
 * freed only when it is not executing and the list entry goes later, in compact().
 */
#include "platform/routines/routine.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include <stdexcept>

namespace rt {

namespace {
// Float frame times summed in double land a hair either side of round values.
constexpr double kClockEpsilon = 1e-6;
}

// --- Routine -----------------------------------------------------------------

Routine& Routine::operator=(Routine&& o) noexcept {
    // Without this test a self-move would destroy the frame it is about to keep.
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

Routine::Handle Routine::takeForAwait() {
    if (!h_) throw std::logic_error("a routine can be awaited only once, and not after it was started");
    return release();
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    promise_type& p = h.promise();
    if (p.parent) {
        // A nested routine has ended: its parent becomes the one to resume, and returning its
        // handle continues it at once, in the same frame.
        if (p.state) p.state->leaf = p.parent;
        return p.parent;
    }
    if (p.state) p.state->finished = true;
    // With no parent, control goes back to the resume() call in the scheduler, which frees the
    // frame.
    return std::noop_coroutine();
}

std::coroutine_handle<> Routine::Awaiter::await_suspend(Handle parent) {
    promise_type& c = child.promise();
    // The child shares its parent's state, so a wait at any nesting depth is recorded where the
    // scheduler looks.
    c.state = parent.promise().state;
    c.parent = parent;
    if (c.state) c.state->leaf = child;
    return child;
}

void Routine::Awaiter::await_resume() {
    // Runs inside the parent, which may catch the error; otherwise it travels on to the parent's
    // own promise.
    if (child && child.promise().error) std::rethrow_exception(child.promise().error);
}

// --- Handle --------------------------------------------------------------------

bool RoutineHandle::done() const {
    auto s = state_.lock();
    return !s || s->finished;
}

void RoutineHandle::stop() {
    if (auto s = state_.lock(); s && s->owner) s->owner->stopState(*s);
}

// --- Waits ---------------------------------------------------------------------

void detail::WaitAwaiter::await_suspend(Routine::Handle h) {
    RoutineState* s = h.promise().state;
    if (!s || !s->owner) return;  // cannot happen for a started routine
    RoutineScheduler& sched = *s->owner;
    s->leaf = h;
    s->wait = kind;
    // ready() refuses this frame number, so even a wait of zero seconds lasts until a later frame.
    s->waitFrame = Runtime::current().frameCount();
    switch (kind) {
    case WaitKind::GameSeconds: s->waitUntil = sched.gameClock() + seconds; break;
    case WaitKind::RealSeconds: s->waitUntil = sched.realClock() + seconds; break;
    case WaitKind::Until:
    case WaitKind::While: s->condition = std::move(condition); break;
    default: break;
    }
}

// --- Scheduler -----------------------------------------------------------------

RoutineScheduler::~RoutineScheduler() {
    // Locals destroyed with a frame may call back into the scheduler. They then find an empty
    // list, and handles find no owner.
    auto states = std::move(states_);
    states_.clear();
    for (auto& s : states) {
        s->owner = nullptr;
        if (!s->finished) {
            s->finished = true;
            if (Routine::Handle h = s->root) {
                s->root = s->leaf = {};
                h.destroy();
            }
        }
    }
}

double RoutineScheduler::realClock() const { return Runtime::current().realtimeSinceStartup(); }

RoutineHandle RoutineScheduler::start(Component& host, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) throw std::invalid_argument("startRoutine: the routine is empty or has already been started");
    if (!host.isActiveAndEnabled()) {
        std::string name = host.alive() && host.awoken() ? host.name() : std::string("?");
        // release() took the frame away from the Routine, so a refusal has to free it here.
        h.destroy();
        Log::error("[RoutineScheduler::startRoutine] Routine refused: '" + name +
                   "' is inactive or its component is disabled");
        return {};
    }
    auto s = std::make_shared<detail::RoutineState>();
    s->owner = this;
    s->host = &host;
    s->hostLife = host.lifeToken();
    s->root = s->leaf = h;
    h.promise().state = s.get();
    states_.push_back(s);
    ++hostCounts_[&host];
    // The state is linked, listed and counted before this first run, so the routine can already
    // wait, be stopped or finish inside it.
    resume(*s);
    return RoutineHandle(s);
}

void RoutineScheduler::stop(const RoutineHandle& handle) {
    if (auto s = handle.state_.lock(); s && s->owner == this) stopState(*s);
}

void RoutineScheduler::stopAll(Component& host) {
    auto it = hostCounts_.find(&host);
    // Leaves without a walk when the host has no routines, as this is called for each disabled or
    // destroyed component.
    if (it == hostCounts_.end()) return;
    // Freeing a frame may start or stop other routines: walk by index.
    for (size_t i = 0; i < states_.size(); ++i) {
        // The copy keeps the state alive and reachable even if a callback makes the list grow.
        std::shared_ptr<detail::RoutineState> s = states_[i];
        if (s->host == &host && !s->finished) stopState(*s);
    }
}

int RoutineScheduler::count(const Component& host) const {
    auto it = hostCounts_.find(&host);
    return it == hostCounts_.end() ? 0 : it->second;
}

int RoutineScheduler::count() const {
    int n = 0;
    for (auto& [h, c] : hostCounts_) n += c;
    return n;
}

void RoutineScheduler::stopState(detail::RoutineState& s) {
    if (s.finished) return;
    // Set before the frame is freed, so a stop issued from a local's destructor returns at the
    // check above.
    s.finished = true;
    // A routine stopping itself (or its caller) is still on the stack: its frame
    // is freed when it next suspends.
    if (!s.running) freeFrame(s);
}

void RoutineScheduler::freeFrame(detail::RoutineState& s) {
    Routine::Handle h = s.root;
    if (!h) return;
    // Handles and counts are settled before destroy(), which comes last because it runs
    // destructors that may re-enter the scheduler. Destroying the root also frees nested frames,
    // since each is owned by the awaiter in its parent.
    s.root = s.leaf = {};
    s.condition = nullptr;
    if (auto it = hostCounts_.find(s.host); it != hostCounts_.end() && --it->second <= 0) hostCounts_.erase(it);
    ++finishedCount_;
    h.destroy();
}

void RoutineScheduler::resume(detail::RoutineState& s) {
    s.wait = detail::WaitKind::None;
    s.condition = nullptr;
    s.running = true;
    // Returns when some coroutine of the chain reaches a wait or the root ends. Meanwhile running
    // makes stopState() leave the frame alone.
    s.leaf.resume();
    s.running = false;
    if (s.root.done()) {
        s.finished = true;
        // The error lives in the promise, inside the frame, so it must be read before freeFrame().
        if (auto e = s.root.promise().error) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& ex) {
                Log::error("[RoutineScheduler::resume] Routine failed: " + std::string(ex.what()));
            } catch (...) {
                Log::error("[RoutineScheduler::resume] Routine failed with an unknown error");
            }
        }
    }
    // Covers both a normal end and a stop requested while the routine was running.
    if (s.finished) freeFrame(s);
}

bool RoutineScheduler::ready(detail::RoutineState& s, int frame) {
    if (frame <= s.waitFrame) return false;
    switch (s.wait) {
    // A 0.5 second wait begun at 2.0 aims for 2.5, and a clock of 2.4999995 already passes.
    case detail::WaitKind::GameSeconds: return gameClock_ >= s.waitUntil - kClockEpsilon;
    case detail::WaitKind::RealSeconds: return realClock() >= s.waitUntil - kClockEpsilon;
    case detail::WaitKind::Until:
    case detail::WaitKind::While: {
        bool value = false;
        try {
            value = s.condition ? s.condition() : true;
        } catch (const std::exception& ex) {
            Log::error("[RoutineScheduler::resume] Routine condition failed: " + std::string(ex.what()));
            // A condition that throws ends its routine; the frame is freed here because the
            // routine is suspended.
            stopState(s);
            return false;
        }
        return s.wait == detail::WaitKind::Until ? value : !value;
    }
    default: return true;
    }
}

void RoutineScheduler::compact() {
    if (finishedCount_ == 0) return;
    // An entry goes only once its frame is freed and resume() has left it.
    std::erase_if(states_, [](const auto& s) { return s->finished && !s->running && !s->root; });
    finishedCount_ = 0;
}

void RoutineScheduler::frameStage(FrameStage stage) {
    if (stage == FrameStage::Input) {
        gameClock_ += Runtime::current().deltaTime();
        return;
    }
    if (stage != FrameStage::Routines) return;
    int frame = Runtime::current().frameCount();
    // Routines started during this stage already ran up to their first wait.
    size_t n = states_.size();
    for (size_t i = 0; i < n && i < states_.size(); ++i) {
        // Entries leave the list only in compact(), so the pointer stays good.
        detail::RoutineState* s = states_[i].get();
        if (s->finished || s->running || !s->root) continue;
        if (ready(*s, frame)) resume(*s);
    }
    compact();
}

RoutineHandle startRoutine(Component& host, Routine routine) {
    return Runtime::current().system<RoutineScheduler>().start(host, std::move(routine));
}

void stopRoutine(const RoutineHandle& handle) {
    // stop() is not const, so it is called on a copy, which refers to the same state.
    RoutineHandle(handle).stop();
}

void stopAllRoutines(Component& host) {
    // With no runtime or no scheduler there is nothing to stop, so the call does nothing.
    if (!Runtime::exists()) return;
    if (auto* s = Runtime::current().findSystem<RoutineScheduler>()) s->stopAll(host);
}

} // namespace rt
