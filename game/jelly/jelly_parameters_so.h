// Tuning of the jelly body, shared by every jelly that names it and read live
// each frame, so an edit changes all of them at once. Values come only from
// the designer's record (assets/data/jelly/jelly_parameters.json).
#pragma once
#include "platform/assets/asset_record.h"
#include "platform/math/animation_curve.h"
#include "platform/math/vector.h"

class JellyParametersSO : public rt::AssetRecord {
public:
    // Spring/Damper depending on distance
    const rt::AnimationCurve& springCurve() const { return _springCurve; }
    float springFactor() const { return _springFactor; }
    const rt::AnimationCurve& dampingCurve() const { return _dampingCurve; }
    float dampingFactor() const { return _dampingFactor; }
    // Spring/Damper randomisation
    rt::Vector2 springRandomValues() const { return _springRandomValues; }
    rt::Vector2 dampRandomValues() const { return _dampRandomValues; }
    float randomPerlinFactor() const { return _randomPerlinFactor; }
    // Speed Effect
    const rt::AnimationCurve& speedEffectCurve() const { return _speedEffectCurve; }
    float speedEffectCurveFactor() const { return _speedEffectCurveFactor; }
    float speedEffectFrequency() const { return _speedEffectFrequency; }
    rt::Vector2 speedEffectAmplitude() const { return _speedEffectAmplitude; }
    // Jump Effect
    const rt::AnimationCurve& jumpEffectCurve() const { return _jumpEffectCurve; }
    float jumpEffectCurveFactor() const { return _jumpEffectCurveFactor; }
    float jumpEffectXZStrength() const { return _jumpEffectXZStrength; }
    float jumpEffectYStrength() const { return _jumpEffectYStrength; }

    // Records are data; tests and tools fill them through the fields.
    rt::AnimationCurve _springCurve;
    float _springFactor = 0;
    rt::AnimationCurve _dampingCurve;
    float _dampingFactor = 0;
    rt::Vector2 _springRandomValues;
    rt::Vector2 _dampRandomValues;
    float _randomPerlinFactor = 0;
    rt::AnimationCurve _speedEffectCurve;
    float _speedEffectCurveFactor = 0;
    float _speedEffectFrequency = 0;
    rt::Vector2 _speedEffectAmplitude;
    rt::AnimationCurve _jumpEffectCurve;
    float _jumpEffectCurveFactor = 0;
    float _jumpEffectXZStrength = 0;
    float _jumpEffectYStrength = 0;

    FIELDS(_springCurve, _springFactor, _dampingCurve, _dampingFactor, _springRandomValues, _dampRandomValues,
           _randomPerlinFactor, _speedEffectCurve, _speedEffectCurveFactor, _speedEffectFrequency,
           _speedEffectAmplitude, _jumpEffectCurve, _jumpEffectCurveFactor, _jumpEffectXZStrength,
           _jumpEffectYStrength)
};
