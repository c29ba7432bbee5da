/*
 * Plays a state machine of keyed clips on an object and writes the sampled values into its
 * transform, rect, graphic or light. Each update() passes the frame time to step(), which may
 * start a transition, advances the clip times and the fade, then has apply() sample the curves and
 * write them through cached property bindings. Parameters set by game code are kept as floats
 * under a hash of their name and are read by the transition conditions and by the speed and cycle
 * offset of a state. A newly assigned controller takes effect at the next step(), play() or
 * crossFade(), which first puts parameters back to their defaults.
 */
#include "platform/animation/animator.h"
#include "platform/assets/type_registry.h"
#include "platform/render/light.h"
#include "platform/runtime/runtime.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include <algorithm>
#include <cmath>

namespace rt {

RT_REGISTER_COMPONENT(Animator)
RT_REGISTER_RECORD(AnimatorController)

namespace {

// FNV-1a: stable across runs and platforms.
int hashOf(const std::string& s) {
    // Unsigned arithmetic wraps by definition, which the multiplication relies on; the final cast
    // may give a negative id, which is as valid a key as any other.
    uint32_t h = 2166136261u;
    for (unsigned char c : s) h = (h ^ c) * 16777619u;
    return static_cast<int>(h);
}

// Accepts only a single letter after the dot: "localScale.x" has its dot at 10 and size 12, so it
// gives 0, and "color.a" gives 3. A property without a dot, such as "intensity", or with a longer
// suffix gives -1. Position and colour letters share indices, so the caller must check the range
// its property allows.
int axisOf(const std::string& property, size_t dot) {
    if (dot == std::string::npos || dot + 2 != property.size()) return -1;
    switch (property[dot + 1]) {
    case 'x': case 'r': return 0;
    case 'y': case 'g': return 1;
    case 'z': case 'b': return 2;
    case 'a': return 3;
    }
    return -1;
}

} // namespace

int AnimatorController::stateIndex(const std::string& name) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::stateIndex(int hash) const {
    for (size_t i = 0; i < states.size(); ++i)
        if (hashOf(states[i].name) == hash) return static_cast<int>(i);
    return -1;
}

// Playback relies on these checks: lengths are used as divisors, and the target of a transition is
// used as an index without another test. Messages carry the document's field path, for example
// "_states[0]._transitions[1]._to", with indices counted from 0.
void AnimatorController::validate() const {
    std::string where = assetPath().empty() ? std::string("animator controller") : assetPath();
    if (states.empty()) throw DocumentError(where + ": field '_states': no states");
    if (!defaultState.empty() && stateIndex(defaultState) < 0)
        throw DocumentError(where + ": field '_defaultState': no state '" + defaultState + "'");
    for (size_t i = 0; i < states.size(); ++i) {
        const AnimatorState& s = states[i];
        std::string at = where + ": field '_states[" + std::to_string(i) + "]";
        // Written as a negated comparison so that NaN is rejected along with zero and negative
        // lengths.
        if (!(s.clip.length > 0)) throw DocumentError(at + "._clip._length': must be positive");
        for (size_t t = 0; t < s.transitions.size(); ++t) {
            const AnimatorTransition& tr = s.transitions[t];
            if (stateIndex(tr.to) < 0)
                throw DocumentError(at + "._transitions[" + std::to_string(t) + "]._to': no state '" + tr.to + "'");
            for (const AnimatorCondition& c : tr.conditions) {
                bool known = std::any_of(parameters.begin(), parameters.end(), [&](const AnimatorParameter& p) { return p.name == c.parameter; });
                if (!known)
                    throw DocumentError(at + "._transitions[" + std::to_string(t) + "]._conditions': no parameter '" + c.parameter + "'");
            }
        }
    }
}

int Animator::stringToHash(const std::string& name) { return hashOf(name); }

void Animator::awake() { reset(); }

// Drops all playback state and rebuilds it from the assigned controller. loaded_ records which
// controller that state belongs to; the other methods compare it with the public field to notice a
// swap. With no controller, current_ stays -1 and step() does nothing.
void Animator::reset() {
    loaded_ = controller;
    params_.clear();
    bindings_.clear();
    current_ = previous_ = -1;
    time_ = previousTime_ = fade_ = fadeDuration_ = 0;
    if (!controller) return;
    controller->validate();
    for (const AnimatorParameter& p : controller->parameters) {
        // All types share one float: a Bool that defaults to true becomes 1, and a Trigger starts
        // at 0 whatever its defaults say. The type is kept so that checkTransitions() can tell
        // which values to clear.
        float v = p.type == AnimatorParameterType::Float ? p.defaultFloat
                  : p.type == AnimatorParameterType::Int ? static_cast<float>(p.defaultInt)
                  : p.type == AnimatorParameterType::Bool && p.defaultBool ? 1.0f
                                                                            : 0.0f;
        params_[hashOf(p.name)] = Param{p.type, v};
    }
    current_ = controller->defaultState.empty() ? 0 : controller->stateIndex(controller->defaultState);
}

// Returns null for -1, the mark for "no state", so callers can pass current_ or previous_
// unchecked.
const AnimatorState* Animator::state(int index) const {
    if (!loaded_ || index < 0 || index >= static_cast<int>(loaded_->states.size())) return nullptr;
    return &loaded_->states[static_cast<size_t>(index)];
}

void Animator::play(const std::string& stateName, int layer, float normalizedTime) { play(hashOf(stateName), layer, normalizedTime); }

// The layer is ignored. Any running fade is dropped, and the pose is applied at once instead of at
// the next step().
void Animator::play(int stateHash, int, float normalizedTime) {
    if (loaded_ != controller) reset();
    if (!loaded_) return;
    int index = loaded_->stateIndex(stateHash);
    if (index < 0) return;  // an unknown state is ignored, not an error
    const AnimatorState& s = loaded_->states[static_cast<size_t>(index)];
    // With the default of -1, replaying the current state leaves its time alone, while a different
    // state starts at 0. With 0.5 and a 1.2 second clip, either starts at 0.6 seconds.
    if (normalizedTime >= 0 || index != current_) time_ = std::max(0.0f, normalizedTime) * s.clip.length;
    current_ = index;
    previous_ = -1;
    fade_ = fadeDuration_ = 0;
    apply();
}

void Animator::crossFade(const std::string& stateName, float normalizedTransitionDuration, int, float normalizedTimeOffset,
                         float) {
    if (loaded_ != controller) reset();
    if (!loaded_) return;
    int index = loaded_->stateIndex(stateName);
    if (index < 0) return;
    const AnimatorState* from = state(current_);
    // The duration is a fraction of the state being left: 0.25 of a 1.2 second clip fades for 0.3
    // seconds. With no current state it is taken as seconds.
    float seconds = normalizedTransitionDuration * (from ? from->clip.length : 1.0f);
    startFade(index, seconds, normalizedTimeOffset);
}

// Takes seconds, unlike crossFade(), and expects a valid index. The state being left keeps its own
// clock in previousTime_ so that it goes on moving during the fade. Only one outgoing state is
// held: a crossFade() during a fade replaces the older one.
void Animator::startFade(int to, float seconds, float startNormalized) {
    previous_ = current_;
    previousTime_ = time_;
    current_ = to;
    time_ = startNormalized * loaded_->states[static_cast<size_t>(to)].clip.length;
    fade_ = 0;
    fadeDuration_ = std::max(0.0f, seconds);
    // A zero duration is a cut: without an outgoing state, apply() uses the new clip at full
    // weight and isInTransition() is false.
    if (fadeDuration_ <= 0) previous_ = -1;
}

// The other setters end here. An unknown id is ignored and adds no entry, and the parameter's
// declared type is not checked.
void Animator::setFloat(int id, float v) {
    if (auto it = params_.find(id); it != params_.end()) it->second.value = v;
}
void Animator::setInteger(const std::string& name, int v) { setFloat(hashOf(name), static_cast<float>(v)); }
void Animator::setBool(int id, bool v) { setFloat(id, v ? 1.0f : 0.0f); }
void Animator::setTrigger(int id) { setFloat(id, 1.0f); }
void Animator::resetTrigger(int id) { setFloat(id, 0.0f); }
float Animator::getFloat(const std::string& name) const {
    auto it = params_.find(hashOf(name));
    return it == params_.end() ? 0.0f : it->second.value;
}
int Animator::getInteger(const std::string& name) const { return static_cast<int>(std::lround(getFloat(name))); }
bool Animator::getBool(int id) const {
    auto it = params_.find(id);
    return it != params_.end() && it->second.value != 0.0f;
}

const std::string& Animator::currentStateName() const {
    static const std::string none;
    const AnimatorState* s = state(current_);
    return s ? s->name : none;
}

// Not wrapped for looping clips: after 3 seconds of a 1.2 second loop this is 2.5, so an exit time
// above 1 counts whole loops. The cycle offset is not included.
float Animator::normalizedTime() const {
    const AnimatorState* s = state(current_);
    return s ? time_ / s->clip.length : 0.0f;
}

// A speed parameter that does not exist reads as 0 and so holds the state still.
float Animator::speedOf(const AnimatorState& s) const {
    float speed = s.speed;
    if (!s.speedParameter.empty()) speed *= getFloat(s.speedParameter);
    return speed;
}

float Animator::sampleTime(const AnimatorState& s, float seconds) const {
    float length = s.clip.length;
    float t = seconds;
    if (!s.cycleOffsetParameter.empty()) t += getFloat(s.cycleOffsetParameter) * length;
    if (s.clip.loop) {
        t = std::fmod(t, length);
        // fmod keeps the sign of its argument, so playing backwards gives negative values: -0.3 in
        // a 1.2 second loop becomes 0.9.
        if (t < 0) t += length;
        return t;
    }
    return std::clamp(t, 0.0f, length);
}

// All conditions must hold, so an empty list passes; checkTransitions() handles that case before
// calling.
bool Animator::conditionsHold(const AnimatorTransition& t) {
    for (const AnimatorCondition& c : t.conditions) {
        auto it = params_.find(hashOf(c.parameter));
        if (it == params_.end()) return false;
        float v = it->second.value;
        bool ok = false;
        switch (c.mode) {
        case AnimatorConditionMode::If: ok = v != 0.0f; break;
        case AnimatorConditionMode::IfNot: ok = v == 0.0f; break;
        case AnimatorConditionMode::Greater: ok = v > c.threshold; break;
        case AnimatorConditionMode::Less: ok = v < c.threshold; break;
        case AnimatorConditionMode::Equals: ok = v == c.threshold; break;
        case AnimatorConditionMode::NotEqual: ok = v != c.threshold; break;
        }
        if (!ok) return false;
    }
    return true;
}

// The first transition in document order that qualifies wins. Nothing is tested during a fade, so
// a trigger set meanwhile stays set until the fade is over.
void Animator::checkTransitions() {
    const AnimatorState* s = state(current_);
    if (!s || isInTransition()) return;
    for (const AnimatorTransition& t : s->transitions) {
        if (t.hasExitTime && normalizedTime() < t.exitTime) continue;
        // A transition with neither conditions nor an exit time would fire at once, so it is
        // skipped.
        if (t.conditions.empty() && !t.hasExitTime) continue;
        if (!conditionsHold(t)) continue;
        // Triggers are cleared only after the whole transition has qualified; one whose other
        // conditions fail keeps its trigger for a later step.
        for (const AnimatorCondition& c : t.conditions) {
            auto it = params_.find(hashOf(c.parameter));
            if (it != params_.end() && it->second.type == AnimatorParameterType::Trigger) it->second.value = 0;
        }
        startFade(loaded_->stateIndex(t.to), t.duration, 0);
        return;
    }
}

void Animator::step(float dt) {
    if (loaded_ != controller) reset();
    const AnimatorState* s = state(current_);
    if (!s) return;
    checkTransitions();
    // Read again because checkTransitions() may have changed current_; the new state then receives
    // the whole dt.
    s = state(current_);
    time_ += dt * speedOf(*s);
    if (const AnimatorState* p = state(previous_)) {
        // Both clips advance at their own speeds, but the fade runs on plain dt, so a slowed or
        // stopped state still fades in on time.
        previousTime_ += dt * speedOf(*p);
        fade_ += dt;
        // Ending the fade before apply() makes this step's pose the new clip's exact values.
        if (fade_ >= fadeDuration_) {
            previous_ = -1;
            fade_ = fadeDuration_ = 0;
        }
    }
    apply();
}

void Animator::update() { step(Time::deltaTime()); }

// Resolves a curve to a getter and setter once and caches them until reset(). The accessors hold
// the component found here, so later frames skip the path search. The returned reference stays
// valid as entries are added, because std::map does not move its elements.
Animator::Binding& Animator::binding(const AnimationCurveBinding& curve) {
    std::string key = curve.path + "|" + curve.property;
    if (auto it = bindings_.find(key); it != bindings_.end()) return it->second;
    Binding b;
    Transform* target = curve.path.empty() ? &transform() : transform().find(curve.path);
    const std::string& p = curve.property;
    size_t dot = p.find('.');
    std::string head = p.substr(0, dot);
    int axis = axisOf(p, dot);
    if (target && axis >= 0 && axis < 3 && (head == "localPosition" || head == "localScale" || head == "localEulerAngles")) {
        Transform* t = target;
        auto read = [t, head]() {
            return head == "localPosition" ? t->localPosition() : head == "localScale" ? t->localScale() : t->localEulerAngles();
        };
        b.get = [read, axis] { return read()[axis]; };
        // The setters read the whole value, change one component and write it back, so separate
        // curves for x and y do not overwrite each other.
        b.set = [t, head, read, axis](float v) {
            Vector3 value = read();
            value[axis] = v;
            if (head == "localPosition") t->setLocalPosition(value);
            else if (head == "localScale") t->setLocalScale(value);
            else t->setLocalEulerAngles(value);
        };
    } else if (auto* rect = target ? target->gameObject().getComponent<RectTransform>() : nullptr;
               rect && (head == "anchoredPosition" || head == "sizeDelta") && axis >= 0 && axis < 2) {
        bool size = head == "sizeDelta";
        b.get = [rect, axis, size] { return (size ? rect->sizeDelta() : rect->anchoredPosition())[axis]; };
        b.set = [rect, axis, size](float v) {
            Vector2 a = size ? rect->sizeDelta() : rect->anchoredPosition();
            a[axis] = v;
            size ? rect->setSizeDelta(a) : rect->setAnchoredPosition(a);
        };
    } else if (auto* graphic = target ? target->gameObject().getComponent<Graphic>() : nullptr; graphic && head == "color" && axis >= 0) {
        b.get = [graphic, axis] { return graphic->color()[axis]; };
        b.set = [graphic, axis](float v) {
            Color c = graphic->color();
            c[axis] = v;
            graphic->setColor(c);
        };
    } else if (auto* light = target ? target->gameObject().getComponent<Light>() : nullptr; light && (p == "intensity" || p == "range")) {
        bool intensity = p == "intensity";
        b.get = [light, intensity] { return intensity ? light->intensity() : light->range(); };
        b.set = [light, intensity](float v) { intensity ? light->setIntensity(v) : light->setRange(v); };
    } else {
        // Reached when the path finds no object, the component is absent or the property is
        // unknown. Nothing is cached, so the next attempt resolves the curve again.
        throw DocumentError((loaded_->assetPath().empty() ? std::string("animator controller") : loaded_->assetPath()) +
                            ": curve '" + curve.path + "' '" + p + "' names no animatable property on '" + name() + "'");
    }
    return bindings_[key] = std::move(b);
}

// Only curves of the current clip are written; a property keyed solely by the outgoing clip keeps
// its last value.
void Animator::apply() {
    const AnimatorState* cur = state(current_);
    if (!cur) return;
    const AnimatorState* prev = state(previous_);
    float w = prev && fadeDuration_ > 0 ? std::clamp(fade_ / fadeDuration_, 0.0f, 1.0f) : 1.0f;
    float tc = sampleTime(*cur, time_);
    for (const AnimationCurveBinding& c : cur->clip.curves) {
        Binding& b = binding(c);
        float v = c.keys.evaluate(tc);
        if (w < 1.0f) {
            // Without a matching curve in the outgoing clip, the blend starts from what the
            // property holds now.
            float from = b.get();
            for (const AnimationCurveBinding& pc : prev->clip.curves)
                if (pc.path == c.path && pc.property == c.property) from = pc.keys.evaluate(sampleTime(*prev, previousTime_));
            // At 0.025 seconds into a 0.1 second fade w is 0.25, so going from 1 to 1.4 writes
            // 1.1.
            v = from + (v - from) * w;
        }
        b.set(v);
    }
}

} // namespace rt
