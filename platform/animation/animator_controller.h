// Animation state machines as designer documents (assets/data/**.json):
//
//   {"type": "AnimatorController",
//    "_parameters": [{"_name": "speedMultiplier", "_type": "Float", "_defaultFloat": 1},
//                   {"_name": "Pop", "_type": "Trigger"}],
//    "_defaultState": "Idle",
//    "_states": [{"_name": "Idle", "_speedParameter": "speedMultiplier",
//                "_clip": {"_length": 1.2, "_loop": true, "_curves": [
//                   {"_path": "Label", "_property": "localScale.x", "_keys": [[0, 1, 0, 0], [0.6, 1.1, 0, 0], [1.2, 1, 0, 0]]}]},
//                "_transitions": [{"_to": "Pop", "_duration": 0.1,
//                                 "_conditions": [{"_parameter": "Pop", "_mode": "If"}]}]}]}
//
// A state plays one clip of keyed property curves. Curves name an object by its
// path below the animated object ("" is the object itself) and a property:
// localPosition.x|y|z, localScale.x|y|z, localEulerAngles.x|y|z,
// anchoredPosition.x|y and sizeDelta.x|y (a RectTransform), color.r|g|b|a (a UI graphic),
// intensity and range (a light). Transitions leave a state when all their
// conditions hold (and, with hasExitTime, once the state's normalised time
// reaches exitTime), cross-fading over `duration` seconds; a trigger that
// fires a transition is used up.
#pragma once
#include "platform/assets/asset_record.h"
#include "platform/math/animation_curve.h"
#include <string>
#include <vector>

namespace rt {

enum class AnimatorParameterType : int { Float = 0, Int = 1, Bool = 2, Trigger = 3 };

enum class AnimatorConditionMode : int { If = 0, IfNot = 1, Greater = 2, Less = 3, Equals = 4, NotEqual = 5 };

} // namespace rt

RT_ENUM_NAMES(rt::AnimatorParameterType, "Float", "Int", "Bool", "Trigger")
RT_ENUM_NAMES(rt::AnimatorConditionMode, "If", "IfNot", "Greater", "Less", "Equals", "NotEqual")

namespace rt {

struct AnimatorParameter : Serializable {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;
    FIELDS_AS("_name, _type, _defaultFloat, _defaultInt, _defaultBool",
              name, type, defaultFloat, defaultInt, defaultBool)
};

struct AnimationCurveBinding : Serializable {
    std::string path;
    std::string property;
    AnimationCurve keys;
    FIELDS_AS("_path, _property, _keys", path, property, keys)
};

struct AnimationClipData : Serializable {
    float length = 1;
    bool loop = false;
    std::vector<AnimationCurveBinding> curves;
    FIELDS_AS("_length, _loop, _curves", length, loop, curves)
};

struct AnimatorCondition : Serializable {
    std::string parameter;
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0;
    FIELDS_AS("_parameter, _mode, _threshold", parameter, mode, threshold)
};

struct AnimatorTransition : Serializable {
    std::string to;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1;    // normalised time of the state
    float duration = 0.1f; // seconds of cross-fade
    FIELDS_AS("_to, _conditions, _hasExitTime, _exitTime, _duration", to, conditions, hasExitTime, exitTime, duration)
};

struct AnimatorState : Serializable {
    std::string name;
    AnimationClipData clip;
    float speed = 1;
    std::string speedParameter;  // a float parameter that multiplies speed; "" for none
    std::string cycleOffsetParameter;  // a float parameter added to the normalised time; "" for none
    std::vector<AnimatorTransition> transitions;
    FIELDS_AS("_name, _clip, _speed, _speedParameter, _cycleOffsetParameter, _transitions",
              name, clip, speed, speedParameter, cycleOffsetParameter, transitions)
};

class AnimatorController : public AssetRecord {
public:
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::string defaultState;
    FIELDS_AS("_parameters, _states, _defaultState", parameters, states, defaultState)

    // Index of a state by name or by hash; -1 when there is none.
    int stateIndex(const std::string& name) const;
    int stateIndex(int hash) const;
    // Checks that transitions and the default state name real states; throws DocumentError.
    void validate() const;
};

} // namespace rt
