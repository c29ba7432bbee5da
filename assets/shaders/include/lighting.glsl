// One directional light, ambient and sky light, and distance fog (linear, exp, exp2).
// The light falling on a unit normal.
vec3 rt_lightOn(vec3 n) {
    float ndl = max(dot(n, rt_LightDirection.xyz), 0.0);
    // The sky lights what faces it: all of it from straight above, half of it sideways.
    float sky = 0.5 + 0.5 * n.y;
    return rt_AmbientColor.rgb + rt_SkyLightColor.rgb * sky + rt_LightColor.rgb * ndl;
}

vec3 rt_lambert(vec3 albedo, vec3 normal) {
    return albedo * rt_lightOn(normalize(normal));
}

float rt_fogFactor(float dist) {
    int mode = int(rt_FogParams.x + 0.5);
    if (mode == 1) return clamp((rt_FogParams.w - dist) / max(rt_FogParams.w - rt_FogParams.z, 1e-4), 0.0, 1.0);
    if (mode == 2) return exp(-rt_FogParams.y * dist);
    if (mode == 3) { float f = rt_FogParams.y * dist; return exp(-f * f); }
    return 1.0;
}

// fog: rt_fogFactor of the distance, usually taken per vertex.
vec3 rt_applyFog(vec3 color, float fog) {
    return mix(rt_FogColor.rgb, color, fog);
}
