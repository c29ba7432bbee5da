// One directional light, ambient and sky light, and distance fog (linear, exp, exp2).
// The light falling on a unit normal, from its parts: the ambient plus half the
// sky light, the other half (the sky lights what faces it: all of it from straight
// above, half of it sideways), the light's colour and the cosine towards it. A
// fragment stage passes the parts it has as flat inputs.
vec3 rt_lightFrom(vec3 n, vec3 ambientHalfSky, vec3 halfSky, vec3 lightColor, float ndl) {
    return ambientHalfSky + halfSky * n.y + lightColor * max(ndl, 0.0);
}
vec3 rt_lightOn(vec3 n) {
    return rt_lightFrom(n, rt_AmbientColor.rgb + 0.5 * rt_SkyLightColor.rgb, 0.5 * rt_SkyLightColor.rgb,
                        rt_LightColor.rgb, dot(n, rt_LightDirection.xyz));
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

// fog: rt_fogFactor of the distance, usually taken per vertex. A fragment stage
// passes the fog colour as a flat input to rt_fogTowards.
vec3 rt_fogTowards(vec3 color, float fog, vec3 fogColor) {
    return mix(fogColor, color, fog);
}
vec3 rt_applyFog(vec3 color, float fog) {
    return rt_fogTowards(color, fog, rt_FogColor.rgb);
}
