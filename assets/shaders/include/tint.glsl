// A surface tinted per vertex and fogged; included after lighting.glsl, by
// shaders with a _MainTex. Without a texture the whole colour is taken per
// vertex (rt_fogTint there), and the fragment stage only copies it. The fog
// colour comes as a flat varying: a uniform read per fragment costs the
// software rasteriser a fetch per lane.
vec4 rt_fogTint(vec4 tint, float fog) {
#ifdef RT_WHITE_MAINTEX
    tint.rgb = rt_applyFog(tint.rgb, fog);
#endif
    return tint;
}
vec4 rt_tintedFragment(vec2 uv, vec4 tint, float fog, vec3 fogColor) {
#ifdef RT_WHITE_MAINTEX
    return tint;
#else
    vec4 c = rt_mainTex(uv) * tint;
    return vec4(rt_fogTowards(c.rgb, fog, fogColor), c.a);
#endif
}
