// The component that runs an AnimatorController on its object: parameters,
// triggers, the current state's time and cross-fades. Disabled, it holds the
// pose and the time where they are. Names become hashes with stringToHash;
// names and hashes address the same states and parameters.
#pragma once
#include "platform/animation/animator_controller.h"
#include "platform/scene/component.h"
#include <functional>
#include <map>
#include <memory>

namespace rt {

class Animator : public Behaviour {
public:
    static int stringToHash(const std::string& name);

    // Jumps to a state; normalizedTime < 0 keeps the time when it is already the state (else 0).
    void play(const std::string& stateName, int layer = -1, float normalizedTime = -1);
    void play(int stateHash, int layer = -1, float normalizedTime = -1);
    // Fades into a state over a duration normalised to the current state's length.
    void crossFade(const std::string& stateName, float normalizedTransitionDuration, int layer = -1,
                   float normalizedTimeOffset = 0, float normalizedTransitionTime = 0);

    void setFloat(const std::string& name, float v) { setFloat(stringToHash(name), v); }
    void setFloat(int id, float v);
    void setInteger(const std::string& name, int v);
    void setBool(const std::string& name, bool v) { setBool(stringToHash(name), v); }
    void setBool(int id, bool v);
    void setTrigger(const std::string& name) { setTrigger(stringToHash(name)); }
    void setTrigger(int id);
    void resetTrigger(int id);
    float getFloat(const std::string& name) const;
    int getInteger(const std::string& name) const;
    bool getBool(const std::string& name) const { return getBool(stringToHash(name)); }
    bool getBool(int id) const;
    bool hasParameter(int id) const { return params_.count(id) > 0; }

    // The playing state (the one faded into during a cross-fade).
    const std::string& currentStateName() const;
    bool isInState(const std::string& name) const { return currentStateName() == name; }
    float normalizedTime() const;
    bool isInTransition() const { return fadeDuration_ > 0; }
    // Advances by dt seconds and applies the pose (update() does this each frame).
    void step(float dt);

    std::shared_ptr<AnimatorController> controller;
    FIELDS_AS("_controller", controller)

    void awake() override;
    void update() override;

private:
    struct Param {
        AnimatorParameterType type;
        float value = 0;
    };
    struct Binding {
        std::function<void(float)> set;
        std::function<float()> get;
    };
    void reset();
    const AnimatorState* state(int index) const;
    float speedOf(const AnimatorState& s) const;
    float sampleTime(const AnimatorState& s, float seconds) const;
    bool conditionsHold(const AnimatorTransition& t);
    void checkTransitions();
    void startFade(int to, float seconds, float startNormalized);
    void apply();
    Binding& binding(const AnimationCurveBinding& curve);

    std::shared_ptr<AnimatorController> loaded_;
    std::map<int, Param> params_;
    int current_ = -1, previous_ = -1;
    float time_ = 0, previousTime_ = 0;   // seconds into each state's clip
    float fade_ = 0, fadeDuration_ = 0;   // seconds into the cross-fade, and its length
    std::map<std::string, Binding> bindings_;
};

} // namespace rt
