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
// to take per vertex.
out vec3 vNormal;
out vec3 vView;
out vec2 vUV;
out vec4 vColor;
out vec2 vInk;
out float vFog;
void main() {
    vec3 world = rt_curveWorld((rt_ObjectToWorld * vec4(rt_Position, 1.0)).xyz);
    vNormal = (vec4(rt_Normal, 0.0) * rt_WorldToObject).xyz;
    vView = rt_CameraPosition.xyz - world;
    vUV = rt_UV;
    vColor = _Color * rt_Color;
    vInk = (rt_Position.xy - _InkCentre.xy) * _InkScale + 0.5;
    vFog = rt_fogFactor(length(vView));
    gl_Position = rt_MatrixVP * vec4(world, 1.0);
}
@fragment
in vec3 vNormal;
in vec3 vView;
in vec2 vUV;
in vec4 vColor;
in vec2 vInk;
in float vFog;
void main() {
    vec3 n = normalize(vNormal);
    vec3 v = normalize(vView);
    vec4 albedo = rt_mainTex(vUV) * vColor;
    vec3 h = normalize(rt_LightDirection.xyz + v);
    float spec = pow(max(dot(n, h), 0.0), _Glossiness) * step(0.0, dot(n, rt_LightDirection.xyz));
    float fresnel = pow(1.0 - max(dot(n, v), 0.0), _RimPower);
    vec3 light = rt_lightOn(n);
    vec3 c = albedo.rgb * light + _SpecColor.rgb * rt_LightColor.rgb * spec + _RimColor.rgb * fresnel * 0.5;
#ifdef RT_NO_INK
    const float inkAmount = 0.0;
#else
    vec3 ink = rt_bilinear(_MainTexture, vInk).rgb;
    float peak = max(ink.r, max(ink.g, ink.b));
    float inkAmount = clamp(peak * _InkStrength, 0.0, 0.75);
    c = mix(c, ink / max(peak, 1e-3) * (0.55 + 0.45 * light), inkAmount);
#endif
    float a = clamp(albedo.a + fresnel * (1.0 - albedo.a) + spec + inkAmount * 0.3, 0.0, 1.0);
    fragColor = vec4(rt_applyFog(c, vFog), a);
}
