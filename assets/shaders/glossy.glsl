// Translucent glossy surface for the jelly: diffuse plus Blinn-Phong highlight,
// a fresnel rim that also raises the opacity at grazing angles, and fog. Ink
// from a fluid layer (_MainTexture, black when none is handed over) shows
// inside the body, mapped front-on in the mesh's own space.
@shader Glossy
@queue transparent
@property _Color color 0.3 0.8 0.4 0.75
@property _MainTex texture white
@property _SpecColor color 1 1 1 1
@property _Glossiness float 48
@property _RimColor color 1 1 1 1
@property _RimPower float 3
@property _MainTexture texture black
@property _InkStrength float 0
@property _InkScale float 0.9
@property _InkCentre vector 0 0.5 0 0
@property _CurvePower float 0
@property _CurveFactor vector 0 0 0 0
@property _CurveOffset float 0
// Without ink (none handed over, or the fluid asleep) the pass skips its four fetches.
@variant RT_NO_INK _MainTexture
@blend alpha
// Depth writes keep the body's own overlapping folds (star tips, wings) from
// blending over each other in index order, which speckled its silhouette.
@zwrite on
@pass FORWARD
@common
@include curved_world.glsl
@include lighting.glsl
@include filtering.glsl
@vertex
// The view vector interpolates exactly unnormalised; fog changes slowly enough
// to take per vertex. Uniforms reach the fragment stage as flat varyings: the
// software rasteriser fetches a uniform there lane by lane for every 8 pixels,
// a flat input once per block.
out vec3 vNormal;
out vec3 vView;
out vec2 vUV;
out vec4 vColor;
out vec2 vInk;
out float vFog;
flat out vec4 vLightGloss;   // direction towards the light, glossiness
flat out vec4 vSpecRim;      // highlight colour, rim power
flat out vec4 vRimInk;       // half the rim colour, ink strength
flat out vec3 vAmbient;      // ambient plus half the sky light
flat out vec3 vSkyHalf;      // half the sky light
flat out vec3 vLightColor;
flat out vec3 vFogColor;
void main() {
    vec3 world = rt_curveWorld((rt_ObjectToWorld * vec4(rt_Position, 1.0)).xyz);
    vNormal = (vec4(rt_Normal, 0.0) * rt_WorldToObject).xyz;
    vView = rt_CameraPosition.xyz - world;
    vUV = rt_UV;
    vColor = _Color * rt_Color;
    vInk = (rt_Position.xy - _InkCentre.xy) * _InkScale + 0.5;
    vFog = rt_fogFactor(length(vView));
    vLightGloss = vec4(rt_LightDirection.xyz, _Glossiness);
    vSpecRim = vec4(_SpecColor.rgb * rt_LightColor.rgb, _RimPower);
    vRimInk = vec4(_RimColor.rgb * 0.5, _InkStrength);
    vAmbient = rt_AmbientColor.rgb + 0.5 * rt_SkyLightColor.rgb;
    vSkyHalf = 0.5 * rt_SkyLightColor.rgb;
    vLightColor = rt_LightColor.rgb;
    vFogColor = rt_FogColor.rgb;
    gl_Position = rt_MatrixVP * vec4(world, 1.0);
}
@fragment
in vec3 vNormal;
in vec3 vView;
in vec2 vUV;
in vec4 vColor;
in vec2 vInk;
in float vFog;
flat in vec4 vLightGloss;
flat in vec4 vSpecRim;
flat in vec4 vRimInk;
flat in vec3 vAmbient;
flat in vec3 vSkyHalf;
flat in vec3 vLightColor;
flat in vec3 vFogColor;
void main() {
    vec3 n = normalize(vNormal);
    vec3 v = normalize(vView);
    vec4 albedo = rt_mainTex(vUV) * vColor;
    vec3 l = vLightGloss.xyz;
    vec3 h = normalize(l + v);
    float ndl = dot(n, l);
    float spec = pow(max(dot(n, h), 0.0), vLightGloss.w) * step(0.0, ndl);
    float fresnel = pow(1.0 - max(dot(n, v), 0.0), vSpecRim.w);
    vec3 light = rt_lightFrom(n, vAmbient, vSkyHalf, vLightColor, ndl);
    vec3 c = albedo.rgb * light + vSpecRim.rgb * spec + vRimInk.rgb * fresnel;
#ifdef RT_NO_INK
    const float inkAmount = 0.0;
#else
    vec3 ink = rt_bilinear(_MainTexture, vInk).rgb;
    float peak = max(ink.r, max(ink.g, ink.b));
    float inkAmount = clamp(peak * vRimInk.w, 0.0, 0.75);
    c = mix(c, ink / max(peak, 1e-3) * (0.55 + 0.45 * light), inkAmount);
#endif
    float a = clamp(albedo.a + fresnel * (1.0 - albedo.a) + spec + inkAmount * 0.3, 0.0, 1.0);
    fragColor = vec4(rt_fogTowards(c, vFog, vFogColor), a);
}
