// Tweens: values driven from where they are to an end value over a duration,
// through a getter and a setter bound to a target. The TweenManager advances
// every tween once per frame in FrameStage::Tweens (after routines, before
// lateUpdate), by game time or, with setUpdateReal, by unscaled time.
//
//   Tween::move(racer.transform(), goal, 0.4f).setEase(Ease::Linear).onComplete([this] { ... });
//   Tween::to(group, [&] { return group.alpha(); }, [&](float a) { group.setAlpha(a); }, 1.0f, 0.3f);
//   Sequence::create().append(Tween::scale(t, 1.1f, 1).setEase(Ease::InSine))
//                     .append(Tween::scale(t, 1.0f, 1).setEase(Ease::OutSine)).setLoops(-1);
//
// Rules:
// - A tween created during a frame (or between frames) first advances in the
//   next frame's Tweens stage; its start value is read then (after any delay),
//   so a tween created before frame 1 with duration 1 s ends at frame 60 with
//   the fixed step.
// - The default easing is OutQuad (sequences: Linear).
// - A tween whose target has been destroyed is killed silently (no callbacks).
// - kill() stops without callbacks; kill(true) jumps to the end value and calls
//   onComplete. killAll(x) kills the tweens whose target is x, or whose target is
//   a component of the game object x, and the sequences containing them.
// - Handles are shared: they stay safe after the tween ends and read inactive.
// - Setters chain on the handle; delay, loops, relative and from() must be set
//   before the tween starts (the next frame).
#pragma once
#include "platform/math/math.h"
#include "platform/runtime/runtime.h"
#include "platform/tween/ease.h"
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

namespace rt {

class Transform;

enum class LoopType { Restart, Yoyo };

// What a tween belongs to: for killAll, and for the liveness check that kills
// tweens of destroyed objects. Any Object (its life token is watched), a shared
// object (watched through a weak pointer), or nothing.
class TweenTarget {
public:
    TweenTarget() = default;
    TweenTarget(std::nullptr_t) {}
    TweenTarget(const Object& object);
    TweenTarget(const Object* object);
    template <class T>
    TweenTarget(const std::shared_ptr<T>& p)
        : key_(static_cast<const void*>(p.get())), owner_(key_), life_(p), tracked_(p != nullptr) {}

    bool empty() const { return key_ == nullptr; }
    bool expired() const { return tracked_ && life_.expired(); }
    const void* key() const { return key_; }
    // True when this is `other`, or belongs to the game object `other`.
    bool belongsTo(const TweenTarget& other) const {
        return other.key_ && (key_ == other.key_ || owner_ == other.key_);
    }

private:
    const void* key_ = nullptr;
    const void* owner_ = nullptr;  // the game object of a component target
    std::weak_ptr<const void> life_;
    bool tracked_ = false;
};

namespace detail {

// Linear values (float, vectors, colours) interpolate and add componentwise.
template <class T> struct TweenValue {
    static T lerp(const T& a, const T& b, float t) { return a + (b - a) * t; }
    static T add(const T& a, const T& b) { return a + b; }
};
template <> struct TweenValue<Quaternion> {
    // Short way, and unclamped so overshooting curves overshoot the rotation too.
    static Quaternion lerp(const Quaternion& a, Quaternion b, float t);
    static Quaternion add(const Quaternion& a, const Quaternion& b) { return a * b; }
};

class TweenCore {
public:
    virtual ~TweenCore() = default;

    // Settings.
    TweenTarget target;
    Ease ease = kDefaultEase;
    float delay = 0;
    float duration = 0;
    int loops = 1;  // plays in all; -1 endless
    LoopType loopType = LoopType::Restart;
    bool realTime = false;
    bool relative = false;
    bool fromMode = false;
    std::function<void()> onStart, onUpdate, onStepComplete, onComplete;

    // State.
    bool active = true;
    bool started = false;
    bool nested = false;  // owned by a sequence
    bool paused = false;
    bool completed = false;
    double delayElapsed = 0;
    double loopTime = 0;  // time into the current loop
    int loopIndex = 0;
    int createdFrame = 0;

    // One frame of a free-standing tween.
    void update(double dt);
    void kill(bool complete);
    // delay + every loop; a large number when endless.
    double span() const;
    // For a nested tween: show the state at `t` seconds from its own start.
    void seekNested(double t, bool crossingEnd);
    void startUp();
    // Inactive from now on, without callbacks (a sequence takes its tweens along).
    virtual void deactivate();

    virtual bool isSequence() const { return false; }
    virtual bool expiredTargets() const { return target.expired(); }
    virtual bool targets(const TweenTarget& t) const { return target.belongsTo(t); }

protected:
    virtual void captureStart() {}
    // Shows the tween at `time` seconds into loop `loop`.
    virtual void render(int loop, double time);
    virtual void applyFraction(float eased) {}
    virtual void beginLoop(int loop) {}
    float fractionAt(int loop, double time) const;
    void finish();
};

template <class T>
class ValueTween final : public TweenCore {
public:
    std::function<T()> getter;
    std::function<void(T)> setter;
    T endValue{};
    bool hasFixedStart = false;
    T fixedStart{};

protected:
    void captureStart() override {
        T current = hasFixedStart || !getter ? fixedStart : getter();
        if (fromMode) {
            from_ = relative ? TweenValue<T>::add(current, endValue) : endValue;
            to_ = current;
        } else {
            from_ = current;
            to_ = relative ? TweenValue<T>::add(current, endValue) : endValue;
        }
    }
    void applyFraction(float eased) override {
        if (target.expired() || !setter) return;
        setter(TweenValue<T>::lerp(from_, to_, eased));
    }

private:
    T from_{}, to_{};
};

} // namespace detail

class Tween {
public:
    Tween() = default;
    explicit Tween(std::shared_ptr<detail::TweenCore> core) : core_(std::move(core)) {}

    // A value of type T (float, Vector2/3/4, Quaternion, Color) from the getter's
    // value at start to endValue.
    template <class T>
    static Tween to(TweenTarget target, std::type_identity_t<std::function<T()>> getter,
                    std::type_identity_t<std::function<void(T)>> setter, T endValue, float duration) {
        auto c = std::make_shared<detail::ValueTween<T>>();
        c->target = std::move(target);
        c->getter = std::move(getter);
        c->setter = std::move(setter);
        c->endValue = endValue;
        c->duration = duration;
        return registered(std::move(c));
    }
    // From one given value to another, each step handed to the setter.
    template <class T>
    static Tween value(T from, std::type_identity_t<T> to, float duration,
                       std::type_identity_t<std::function<void(T)>> setter, TweenTarget target = {}) {
        auto c = std::make_shared<detail::ValueTween<T>>();
        c->target = std::move(target);
        c->setter = std::move(setter);
        c->hasFixedStart = true;
        c->fixedStart = from;
        c->endValue = to;
        c->duration = duration;
        return registered(std::move(c));
    }
    // A member of `owner` (which must outlive its tweens or be destroyed through the runtime).
    template <class T>
    static Tween field(const Object& owner, T& field, std::type_identity_t<T> endValue, float duration) {
        T* p = &field;
        return to<T>(owner, [p] { return *p; }, [p](T v) { *p = v; }, endValue, duration);
    }

    // Transform shortcuts; the transform is the target.
    static Tween move(Transform& t, Vector3 position, float duration);
    static Tween moveX(Transform& t, float x, float duration);
    static Tween moveY(Transform& t, float y, float duration);
    static Tween moveZ(Transform& t, float z, float duration);
    static Tween localMove(Transform& t, Vector3 localPosition, float duration);
    static Tween localMoveX(Transform& t, float x, float duration);
    static Tween localMoveY(Transform& t, float y, float duration);
    static Tween localMoveZ(Transform& t, float z, float duration);
    static Tween rotate(Transform& t, const Quaternion& rotation, float duration);
    static Tween rotate(Transform& t, Vector3 eulerDegrees, float duration);
    static Tween localRotate(Transform& t, const Quaternion& rotation, float duration);
    static Tween localRotate(Transform& t, Vector3 eulerDegrees, float duration);
    static Tween scale(Transform& t, Vector3 localScale, float duration);
    static Tween scale(Transform& t, float uniformScale, float duration);

    // Calls fn once after `seconds` (0: at the next Tweens stage).
    static Tween delayedCall(float seconds, std::function<void()> fn, bool realTime = false);

    // Kills every tween of the target (see the rules above); returns how many.
    static int killAll(const TweenTarget& target, bool complete = false);
    static bool isTweening(const TweenTarget& target);
    // Active tweens and sequences (not counting those inside sequences).
    static int activeCount();

    Tween& setEase(Ease ease);
    Tween& setDelay(float seconds);
    Tween& setLoops(int loops, LoopType type = LoopType::Restart);
    Tween& setUpdateReal(bool realTime = true);
    // The end value is added to the start value (rotations: applied after it).
    Tween& setRelative(bool relative = true);
    // Runs from the end value to the value found at start.
    Tween& from();
    Tween& setTarget(TweenTarget target);
    Tween& onStart(std::function<void()> fn);
    Tween& onUpdate(std::function<void()> fn);
    Tween& onStepComplete(std::function<void()> fn);
    Tween& onComplete(std::function<void()> fn);

    void kill(bool complete = false);
    void complete() { kill(true); }
    void pause();
    void play();

    bool valid() const { return static_cast<bool>(core_); }
    // Not yet completed or killed.
    bool isActive() const { return core_ && core_->active; }
    bool isPlaying() const { return isActive() && !core_->paused; }
    bool isComplete() const { return core_ && core_->completed; }
    float duration() const { return core_ ? core_->duration : 0; }
    int completedLoops() const { return core_ ? core_->loopIndex : 0; }
    bool operator==(const Tween& o) const { return core_ == o.core_; }

    const std::shared_ptr<detail::TweenCore>& core() const { return core_; }

protected:
    static Tween registered(std::shared_ptr<detail::TweenCore> core);
    detail::TweenCore& checked() const;
    detail::TweenCore& unstarted(const char* what) const;
    std::shared_ptr<detail::TweenCore> core_;
};

// Tweens, intervals and callbacks laid out on one timeline, played as one
// tween (default easing Linear). Tweens placed in a sequence belong to it and
// must not be started, endless or sequences themselves.
class Sequence : public Tween {
public:
    Sequence() = default;
    static Sequence create();

    // At the end of the timeline.
    Sequence& append(Tween tween);
    // At the same place as the last appended or joined tween.
    Sequence& join(Tween tween);
    Sequence& insert(float atTime, Tween tween);
    Sequence& appendInterval(float seconds);
    Sequence& appendCallback(std::function<void()> fn);
    Sequence& insertCallback(float atTime, std::function<void()> fn);

    Sequence& setEase(Ease ease) { Tween::setEase(ease); return *this; }
    Sequence& setDelay(float seconds) { Tween::setDelay(seconds); return *this; }
    Sequence& setLoops(int loops, LoopType type = LoopType::Restart) { Tween::setLoops(loops, type); return *this; }
    Sequence& setUpdateReal(bool realTime = true) { Tween::setUpdateReal(realTime); return *this; }
    Sequence& setTarget(TweenTarget target) { Tween::setTarget(std::move(target)); return *this; }
    Sequence& onStart(std::function<void()> fn) { Tween::onStart(std::move(fn)); return *this; }
    Sequence& onUpdate(std::function<void()> fn) { Tween::onUpdate(std::move(fn)); return *this; }
    Sequence& onStepComplete(std::function<void()> fn) { Tween::onStepComplete(std::move(fn)); return *this; }
    Sequence& onComplete(std::function<void()> fn) { Tween::onComplete(std::move(fn)); return *this; }

private:
    explicit Sequence(std::shared_ptr<detail::TweenCore> core) : Tween(std::move(core)) {}
    void place(double at, Tween tween, bool fromAppend);
};

class TweenManager : public FrameSystem {
public:
    ~TweenManager() override;
    void add(std::shared_ptr<detail::TweenCore> core);
    int killAll(const TweenTarget& target, bool complete);
    bool isTweening(const TweenTarget& target) const;
    int activeCount() const;
    void frameStage(FrameStage stage) override;

private:
    std::vector<std::shared_ptr<detail::TweenCore>> tweens_;
};

} // namespace rt
