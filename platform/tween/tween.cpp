/*
 * Advances tweens and sequences once per frame and turns elapsed time into setter calls and
 * callbacks. The factories build a core, hand it to the manager and return a handle sharing it;
 * the manager's stage then feeds frame time to update(), which waits out the delay, reads the
 * start value and renders loop by loop through the easing curve. A sequence is itself such a core,
 * but its render step moves a playhead over a sorted list and drives its nested tweens by seeking,
 * so they receive no frame time of their own. Callbacks may kill the tween that calls them, which
 * is why the active flag is tested again after they run.
 */
#include "platform/tween/tween.h"
#include "platform/log/log.h"
#include "platform/scene/game_object.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace rt {

namespace {
// Float frame times summed in double land a hair either side of round values.
constexpr double kTimeEpsilon = 1e-5;
}

TweenTarget::TweenTarget(const Object& object)
    : key_(static_cast<const void*>(&object)), owner_(key_), life_(object.lifeToken()), tracked_(true) {
    // The cast goes through Object first, so the address equals the key_ of a target built from
    // the game object itself; belongsTo() compares the two as plain pointers.
    if (auto* c = dynamic_cast<const Component*>(&object))
        owner_ = static_cast<const void*>(static_cast<const Object*>(&c->gameObject()));
}

TweenTarget::TweenTarget(const Object* object) {
    // A null pointer leaves the target empty and untracked, so it neither expires nor matches a
    // killAll.
    if (object) *this = TweenTarget(*object);
}

namespace detail {

Quaternion TweenValue<Quaternion>::lerp(const Quaternion& a, Quaternion b, float t) {
    float d = Quaternion::dot(a, b);
    // b and -b are the same rotation, but a negative dot product means the path to b is the long
    // one, so the sign is flipped.
    if (d < 0) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    // At a dot product above 0.9995 the angle is under about 0.032 radians and its sine nears
    // zero, which would spoil the division below. A straight blend, normalized, is close enough
    // there.
    if (d > 0.9995f)
        return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
            .normalized();
    // Rounding can push the dot product of unit quaternions past 1, where acos gives NaN.
    float th = std::acos(std::min(d, 1.0f)), s = std::sin(th);
    // The weights follow the arc: with th at 60 degrees and t = 0.5 both are sin 30 / sin 60,
    // about 0.577. A t beyond 1 carries on past b.
    float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
    return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

// The delay counts once, not per loop: delay 0.5, duration 2 and 3 loops give 6.5. The endless
// value stays well below the double maximum, leaving room to add a start time.
double TweenCore::span() const {
    if (loops < 0) return std::numeric_limits<double>::max() / 4;
    return double(delay) + double(duration) * loops;
}

// A zero duration counts as the end of the loop. Odd Yoyo loops are mirrored: loop 1 at 0.5 s of a
// 2 s tween gives 1 - 0.25 = 0.75.
float TweenCore::fractionAt(int loop, double time) const {
    float f = duration > 0 ? static_cast<float>(std::clamp(time / duration, 0.0, 1.0)) : 1.0f;
    if (loopType == LoopType::Yoyo && (loop & 1)) f = 1 - f;
    return f;
}

// Easing comes after the Yoyo flip, so the way back retraces the same curve in reverse.
void TweenCore::render(int loop, double time) { applyFraction(easeValue(ease, fractionAt(loop, time))); }

// The start value is captured before onStart runs, so what that callback changes no longer affects
// it. Since started is already set, setDelay, setLoops and the like throw from inside it.
void TweenCore::startUp() {
    started = true;
    delayElapsed = delay;
    captureStart();
    if (onStart) {
        // Calls a copy, because the callback may assign a new onStart to its own tween.
        auto fn = onStart;
        fn();
    }
}

void TweenCore::deactivate() { active = false; }

// The flags change before onComplete, so inside the callback the handle already reads complete and
// inactive, and killing it again does nothing.
void TweenCore::finish() {
    completed = true;
    deactivate();
    if (onComplete) {
        auto fn = onComplete;  // the callback may replace itself
        fn();
    }
}

void TweenCore::update(double dt) {
    if (!active || paused) return;
    if (!started) {
        double need = double(delay) - delayElapsed;
        // With a delay of 0.5 and 0.48 already waited, a frame of 0.05 passes the test; the 0.03
        // left over goes into the first loop, so the delay doesn't round up to whole frames.
        if (dt < need - kTimeEpsilon) {
            delayElapsed += dt;
            return;
        }
        dt = std::max(0.0, dt - std::max(0.0, need));
        startUp();
        // onStart may have killed the tween.
        if (!active) return;
    }
    if (duration <= 0) {
        // An instant tween plays all its loops at once; an endless one, one loop a frame.
        int loop = loops < 0 ? loopIndex : std::max(0, loops - 1);
        render(loop, 0);
        if (!active) return;
        if (onUpdate) onUpdate();
        if (loops >= 0) {
            loopIndex = loops;
            finish();
            return;
        }
        ++loopIndex;
        if (onStepComplete) onStepComplete();
        if (active) beginLoop(loopIndex);
        return;
    }
    // A long frame may cross several loop ends. With duration 1, loopTime 0.9 and dt 0.25, t is
    // 1.15: the loop's end is shown, then the next loop goes on from 0.15.
    double t = loopTime + dt;
    int guard = 0;
    while (t >= duration - kTimeEpsilon) {
        // Shows the exact end of the loop before moving on; otherwise the end value, or sequence
        // callbacks near the end, could be skipped.
        render(loopIndex, duration);
        if (!active) return;
        t = std::max(0.0, t - duration);
        ++loopIndex;
        if (onStepComplete) {
            onStepComplete();
            if (!active) return;
        }
        // The last loop leaves the playhead at its end, and the leftover time is dropped.
        if (loops >= 0 && loopIndex >= loops) {
            loopTime = duration;
            if (onUpdate) onUpdate();
            if (active) finish();
            return;
        }
        beginLoop(loopIndex);
        if (!active) return;
        if (++guard > 1000) t = std::fmod(t, double(duration));  // tiny durations: don't spin
    }
    loopTime = t;
    render(loopIndex, t);
    if (active && onUpdate) onUpdate();
}

void TweenCore::kill(bool complete) {
    if (!active) return;
    // With a destroyed target there is nothing to set, so even a completing kill turns into a
    // silent one.
    if (!complete || expiredTargets()) {
        deactivate();
        return;
    }
    // A tween killed during its delay still has to read its start value, which from() and relative
    // tweens need to work out their end. This also fires onStart.
    if (!started) startUp();
    if (!active) return;
    // The end is that of the final loop, so a Yoyo tween with 2 loops finishes on loop 1 at
    // fraction 0, back at its start value. An endless tween ends the loop it is in.
    int last = loops < 0 ? loopIndex : std::max(0, loops - 1);
    render(last, duration);
    if (!active) return;
    if (loops >= 0) loopIndex = loops;
    loopTime = duration;
    finish();
}

// Places a nested tween by absolute time, in either direction. It stays active at its end, so a
// looping or reversing sequence can show it again; the start value is captured only the first
// time.
void TweenCore::seekNested(double t, bool crossingEnd) {
    // Before its delay is over, a tween that has run is put back to its start, while one not yet
    // reached is left alone and its getter unread.
    if (t < delay) {
        if (started) render(0, 0);
        return;
    }
    if (!started) startUp();
    double local = t - delay;
    double total = double(duration) * loops;
    if (local >= total - kTimeEpsilon) {
        render(std::max(0, loops - 1), duration);
        if (onUpdate) onUpdate();
        // The caller says whether the end was crossed just now, so onComplete isn't repeated when
        // the end is merely shown again.
        if (crossingEnd && onComplete) {
            auto fn = onComplete;
            fn();
        }
        return;
    }
    // With duration 1 and 3 loops, local 2.5 gives loop 2 at 0.5 s.
    int loop = duration > 0 ? static_cast<int>(local / duration) : 0;
    render(loop, local - double(loop) * duration);
    if (onUpdate) onUpdate();
}

// --- Sequences -------------------------------------------------------------------

class SequenceCore final : public TweenCore {
public:
    // An entry holds either a tween or a callback; seek() tells them apart by testing the
    // callback.
    struct Item {
        double at;
        std::shared_ptr<TweenCore> tween;
        std::function<void()> callback;
    };
    std::vector<Item> items;  // by time, then insertion
    // Where join() places its tween. Only append() moves it; insertions, intervals and callbacks
    // leave it alone.
    double lastPlaced = 0;

    bool isSequence() const override { return true; }
    // One destroyed target among the nested tweens is enough to end the whole sequence.
    bool expiredTargets() const override {
        if (target.expired()) return true;
        for (auto& i : items)
            if (i.tween && i.tween->target.expired()) return true;
        return false;
    }
    bool targets(const TweenTarget& t) const override {
        if (target.belongsTo(t)) return true;
        for (auto& i : items)
            if (i.tween && i.tween->target.belongsTo(t)) return true;
        return false;
    }
    void deactivate() override {
        active = false;
        for (auto& i : items)
            if (i.tween) i.tween->active = false;
    }
    void add(Item item) {
        // upper_bound puts an entry after those with the same time, so insertion order is kept
        // among equals.
        auto it = std::upper_bound(items.begin(), items.end(), item.at,
                                   [](double at, const Item& i) { return at < i.at; });
        items.insert(it, std::move(item));
    }

protected:
    // Starting below zero makes the first seek cross time 0, so callbacks placed there fire.
    void captureStart() override { pos_ = -1; }
    void render(int loop, double time) override {
        // The curve bends the playhead over the whole timeline, on top of each nested tween's own
        // easing. For a Linear Yoyo sequence of 4 s, loop 1 at 1 s puts the playhead at 3.
        seek(double(easeValue(ease, fractionAt(loop, time))) * duration);
    }
    void beginLoop(int loop) override {
        // A Yoyo loop begins where the last one ended, so the playhead simply turns round.
        if (loop == 0 || loopType != LoopType::Restart) return;
        // Back to every nested tween's start, latest first, so the earliest wins.
        for (auto it = items.rbegin(); it != items.rend(); ++it)
            if (it->tween && it->tween->started) it->tween->seekNested(0, false);
        pos_ = -1;
    }

private:
    // Moves the playhead, showing every nested tween it passes and firing the
    // callbacks it crosses.
    void seek(double to) {
        double from = pos_;
        pos_ = to;
        if (to >= from) {
            for (size_t k = 0; k < items.size() && active; ++k) {
                Item& i = items[k];
                if (i.callback) {
                    // Forward moves cover times after from, up to and including to, so a callback
                    // landing exactly on a frame's playhead fires once, not again in the next
                    // frame.
                    if (i.at > from && i.at <= to) i.callback();
                    continue;
                }
                double end = i.at + i.tween->span();
                // Skips tweens already over at the previous position and those not yet reached.
                // One that ended in between is still sought, so it lands on its end value.
                if (end <= from || i.at > to) continue;
                i.tween->seekNested(to - i.at, from < end && to >= end);
            }
        } else {
            // Backwards the list runs in reverse, so where tweens drive the same value the earlier
            // one is applied last and wins.
            for (size_t k = items.size(); k-- > 0 && active;) {
                Item& i = items[k];
                if (i.callback) {
                    // The interval mirrors the forward one: a callback at 4 fired on arriving at 4
                    // isn't fired again when the playhead turns back from there.
                    if (i.at >= to && i.at < from) i.callback();
                    continue;
                }
                double end = i.at + i.tween->span();
                if (i.at >= from || end < to) continue;
                i.tween->seekNested(to - i.at, false);
            }
        }
    }
    double pos_ = -1;
};

} // namespace detail

// --- Handles ---------------------------------------------------------------------

Tween Tween::registered(std::shared_ptr<detail::TweenCore> core) {
    // The manager shares ownership, so a tween plays on even if the caller drops the handle.
    Runtime::current().system<TweenManager>().add(core);
    return Tween(std::move(core));
}

detail::TweenCore& Tween::checked() const {
    if (!core_) throw std::logic_error("tween: the handle is empty");
    return *core_;
}

// Guards settings that must not change late: the start value may already be captured, or a
// sequence may have sized its timeline from this tween's span.
detail::TweenCore& Tween::unstarted(const char* what) const {
    detail::TweenCore& c = checked();
    if (c.started) throw std::logic_error(std::string("tween ") + what + ": the tween has already started");
    if (c.nested) throw std::logic_error(std::string("tween ") + what + ": the tween belongs to a sequence");
    return c;
}

Tween& Tween::setEase(Ease ease) { checked().ease = ease; return *this; }
Tween& Tween::setDelay(float seconds) { unstarted("setDelay").delay = std::max(0.0f, seconds); return *this; }
Tween& Tween::setLoops(int loops, LoopType type) {
    auto& c = unstarted("setLoops");
    // Zero loops becomes one, and any negative count becomes -1.
    c.loops = loops < 0 ? -1 : std::max(1, loops);
    c.loopType = type;
    return *this;
}
Tween& Tween::setUpdateReal(bool realTime) { checked().realTime = realTime; return *this; }
Tween& Tween::setRelative(bool relative) { unstarted("setRelative").relative = relative; return *this; }
Tween& Tween::from() { unstarted("from").fromMode = true; return *this; }
Tween& Tween::setTarget(TweenTarget target) { checked().target = std::move(target); return *this; }
Tween& Tween::onStart(std::function<void()> fn) { checked().onStart = std::move(fn); return *this; }
Tween& Tween::onUpdate(std::function<void()> fn) { checked().onUpdate = std::move(fn); return *this; }
Tween& Tween::onStepComplete(std::function<void()> fn) { checked().onStepComplete = std::move(fn); return *this; }
Tween& Tween::onComplete(std::function<void()> fn) { checked().onComplete = std::move(fn); return *this; }

void Tween::kill(bool complete) {
    // Tweens inside a sequence follow their sequence.
    if (core_ && !core_->nested) core_->kill(complete);
}
// Pausing only holds back frame time; kill(true) still takes a paused tween to its end.
void Tween::pause() { if (core_) core_->paused = true; }
void Tween::play() { if (core_) core_->paused = false; }

Tween Tween::move(Transform& t, Vector3 position, float duration) {
    // The lambdas hold a plain pointer. The transform is also the target, whose life check stops
    // the setter once the transform is destroyed.
    Transform* p = &t;
    return to<Vector3>(t, [p] { return p->position(); }, [p](Vector3 v) { p->setPosition(v); }, position, duration);
}

namespace {
// Reads the whole vector again at each step and replaces one component, so tweens on different
// axes of one transform can run together.
template <int Axis>
Tween moveAxis(Transform& t, float value, float duration, bool local) {
    Transform* p = &t;
    if (local)
        return Tween::to<float>(
            t, [p] { return p->localPosition()[Axis]; },
            [p](float v) { Vector3 q = p->localPosition(); q[Axis] = v; p->setLocalPosition(q); }, value, duration);
    return Tween::to<float>(
        t, [p] { return p->position()[Axis]; },
        [p](float v) { Vector3 q = p->position(); q[Axis] = v; p->setPosition(q); }, value, duration);
}
} // namespace

Tween Tween::moveX(Transform& t, float x, float d) { return moveAxis<0>(t, x, d, false); }
Tween Tween::moveY(Transform& t, float y, float d) { return moveAxis<1>(t, y, d, false); }
Tween Tween::moveZ(Transform& t, float z, float d) { return moveAxis<2>(t, z, d, false); }
Tween Tween::localMoveX(Transform& t, float x, float d) { return moveAxis<0>(t, x, d, true); }
Tween Tween::localMoveY(Transform& t, float y, float d) { return moveAxis<1>(t, y, d, true); }
Tween Tween::localMoveZ(Transform& t, float z, float d) { return moveAxis<2>(t, z, d, true); }

Tween Tween::localMove(Transform& t, Vector3 localPosition, float duration) {
    Transform* p = &t;
    return to<Vector3>(t, [p] { return p->localPosition(); }, [p](Vector3 v) { p->setLocalPosition(v); },
                       localPosition, duration);
}

Tween Tween::rotate(Transform& t, const Quaternion& rotation, float duration) {
    Transform* p = &t;
    return to<Quaternion>(t, [p] { return p->rotation(); }, [p](Quaternion q) { p->setRotation(q); }, rotation,
                          duration);
}
// The angles become one quaternion at once, so the turn takes the short way: from no rotation, 270
// degrees about one axis runs as 90 the other way.
Tween Tween::rotate(Transform& t, Vector3 euler, float duration) { return rotate(t, Quaternion::euler(euler), duration); }

Tween Tween::localRotate(Transform& t, const Quaternion& rotation, float duration) {
    Transform* p = &t;
    return to<Quaternion>(t, [p] { return p->localRotation(); }, [p](Quaternion q) { p->setLocalRotation(q); },
                          rotation, duration);
}
Tween Tween::localRotate(Transform& t, Vector3 euler, float duration) {
    return localRotate(t, Quaternion::euler(euler), duration);
}

Tween Tween::scale(Transform& t, Vector3 localScale, float duration) {
    Transform* p = &t;
    return to<Vector3>(t, [p] { return p->localScale(); }, [p](Vector3 v) { p->setLocalScale(v); }, localScale,
                       duration);
}
Tween Tween::scale(Transform& t, float s, float duration) { return scale(t, Vector3{s, s, s}, duration); }

Tween Tween::delayedCall(float seconds, std::function<void()> fn, bool realTime) {
    auto c = std::make_shared<detail::TweenCore>();
    // The wait is the duration, not the delay. A plain core has no value to set, so only
    // onComplete shows, and kill(true) on the handle calls fn early.
    c->duration = std::max(0.0f, seconds);
    c->ease = Ease::Linear;
    c->realTime = realTime;
    c->onComplete = std::move(fn);
    return registered(std::move(c));
}

int Tween::killAll(const TweenTarget& target, bool complete) {
    // Without a runtime or a manager there are no tweens to kill, so the answer is 0.
    if (!Runtime::exists()) return 0;
    auto* m = Runtime::current().findSystem<TweenManager>();
    return m ? m->killAll(target, complete) : 0;
}

bool Tween::isTweening(const TweenTarget& target) {
    if (!Runtime::exists()) return false;
    auto* m = Runtime::current().findSystem<TweenManager>();
    return m && m->isTweening(target);
}

int Tween::activeCount() {
    if (!Runtime::exists()) return 0;
    auto* m = Runtime::current().findSystem<TweenManager>();
    return m ? m->activeCount() : 0;
}

Sequence Sequence::create() {
    auto c = std::make_shared<detail::SequenceCore>();
    c->ease = Ease::Linear;
    Tween t = registered(std::move(c));
    return Sequence(t.core());
}

void Sequence::place(double at, Tween tween, bool fromAppend) {
    // The cast relies on create() being the way a Sequence gets its core; an empty handle throws
    // first.
    auto& seq = static_cast<detail::SequenceCore&>(unstarted("append"));
    if (!tween.valid()) throw std::invalid_argument("sequence: cannot add an empty tween");
    detail::TweenCore& c = *tween.core();
    if (c.isSequence()) throw std::invalid_argument("sequence: a sequence cannot be placed in another one");
    if (c.nested) throw std::invalid_argument("sequence: the tween already belongs to a sequence");
    if (c.started || !c.active) throw std::invalid_argument("sequence: the tween has already started or ended");
    if (c.loops < 0) throw std::invalid_argument("sequence: a tween with endless loops cannot be placed in a sequence");
    // From here the sequence drives the tween: the manager skips it and later drops it from its
    // list, and the item below keeps it alive.
    c.nested = true;
    at = std::max(0.0, at);
    seq.add({at, tween.core(), nullptr});
    // The timeline grows only if the tween ends past it: on a 2 s sequence, inserting at 1 a tween
    // with delay 0.5 and duration 1 makes it 2.5.
    seq.duration = static_cast<float>(std::max(double(seq.duration), at + c.span()));
    if (fromAppend) seq.lastPlaced = at;
}

Sequence& Sequence::append(Tween tween) {
    place(checked().duration, std::move(tween), true);
    return *this;
}

Sequence& Sequence::join(Tween tween) {
    place(static_cast<detail::SequenceCore&>(checked()).lastPlaced, std::move(tween), false);
    return *this;
}

Sequence& Sequence::insert(float atTime, Tween tween) {
    place(atTime, std::move(tween), false);
    return *this;
}

Sequence& Sequence::appendInterval(float seconds) {
    auto& c = unstarted("appendInterval");
    // An interval is only extra length; a following append() starts after it, while join() still
    // goes to the last appended tween's start.
    c.duration += std::max(0.0f, seconds);
    return *this;
}

Sequence& Sequence::appendCallback(std::function<void()> fn) {
    return insertCallback(checked().duration, std::move(fn));
}

Sequence& Sequence::insertCallback(float atTime, std::function<void()> fn) {
    auto& seq = static_cast<detail::SequenceCore&>(unstarted("insertCallback"));
    atTime = std::max(0.0f, atTime);
    seq.add({atTime, nullptr, std::move(fn)});
    seq.duration = std::max(seq.duration, atTime);
    return *this;
}

// --- Manager ---------------------------------------------------------------------

TweenManager::~TweenManager() {
    // Handles kept elsewhere read inactive from here on.
    for (auto& t : tweens_) t->deactivate();
}

void TweenManager::add(std::shared_ptr<detail::TweenCore> core) {
    // The frame stage skips tweens whose creation frame isn't earlier than the current one.
    core->createdFrame = Runtime::current().frameCount();
    tweens_.push_back(std::move(core));
}

int TweenManager::killAll(const TweenTarget& target, bool complete) {
    if (target.empty()) return 0;
    int n = 0;
    for (size_t i = 0; i < tweens_.size(); ++i) {
        // Completing a tween runs callbacks that may add tweens and reallocate the list, hence the
        // index and the shared copy. Tweens added meanwhile for the same target are visited too.
        std::shared_ptr<detail::TweenCore> t = tweens_[i];
        if (t->active && !t->nested && t->targets(target)) {
            t->kill(complete);
            ++n;
        }
    }
    return n;
}

bool TweenManager::isTweening(const TweenTarget& target) const {
    for (auto& t : tweens_)
        if (t->active && !t->nested && t->targets(target)) return true;
    return false;
}

// Paused tweens and those still in their delay count as well.
int TweenManager::activeCount() const {
    int n = 0;
    for (auto& t : tweens_) n += t->active && !t->nested;
    return n;
}

void TweenManager::frameStage(FrameStage stage) {
    if (stage != FrameStage::Tweens) return;
    Runtime& rt = Runtime::current();
    const int frame = rt.frameCount();
    const double dt = rt.deltaTime(), udt = rt.unscaledDeltaTime();
    // Tweens made during this stage wait for the next frame.
    const size_t n = tweens_.size();
    for (size_t i = 0; i < n; ++i) {
        // Entries leave the list only below, so the pointer stays good.
        detail::TweenCore* t = tweens_[i].get();
        if (!t->active || t->nested || t->paused || t->createdFrame >= frame) continue;
        if (t->expiredTargets()) {
            t->deactivate();
            continue;
        }
        // An exception from a callback ends only the tween it came from; the others still advance
        // this frame.
        try {
            t->update(t->realTime ? udt : dt);
        } catch (const std::exception& e) {
            Log::error(std::string("[TweenManager::update] Tween callback failed: ") + e.what());
            t->deactivate();
        }
    }
    // Removal waits until the loop is done, so indices and pointers hold while callbacks run.
    std::erase_if(tweens_, [](const auto& t) { return !t->active || t->nested; });
}

} // namespace rt
