// Bends the world away from the viewer: a point d units ahead of _CurveOffset
// (along world z) moves by _CurveFactor.xyz * _CurvePower * d^2, so the road
// drops (negative y) or swings sideways (x) with distance. Zero factor: no bend.
vec3 rt_curveWorld(vec3 worldPos) {
    float d = max(0.0, worldPos.z - _CurveOffset);
    return worldPos + _CurveFactor.xyz * (_CurvePower * d * d);
}
