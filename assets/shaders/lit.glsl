// Opaque surfaces: colour (times texture and vertex colour), one directional
// light plus ambient, fog, and the curved-world bend.
@shader Lit
@property _Color color 1 1 1 1
@property _MainTex texture white
@property _CurvePower float 0
@property _CurveFactor vector 0 0 0 0
@property _CurveOffset float 0
@pass FORWARD
@common
@include curved_world.glsl
@include lighting.glsl
@include tint.glsl
@vertex
// Light and fog per vertex: the surfaces are flat or gently curved, and the
// rasteriser pays for every instruction left in the fragment stage. Without a
// texture the whole colour is per vertex.
out vec2 vUV;
out vec4 vTint;
out float vFog;
flat out vec3 vFogColor;
void main() {
    vFogColor = rt_FogColor.rgb;
    vec3 world = rt_curveWorld((rt_ObjectToWorld * vec4(rt_Position, 1.0)).xyz);
    vec3 normal = (vec4(rt_Normal, 0.0) * rt_WorldToObject).xyz;
    vUV = rt_UV;
    vTint = _Color * vec4(rt_lambert(rt_Color.rgb, normal), rt_Color.a);
    vFog = rt_fogFactor(distance(world, rt_CameraPosition.xyz));
    vTint = rt_fogTint(vTint, vFog);
    gl_Position = rt_MatrixVP * vec4(world, 1.0);
}
@fragment
in vec2 vUV;
in vec4 vTint;
in float vFog;
flat in vec3 vFogColor;
void main() { fragColor = rt_tintedFragment(vUV, vTint, vFog, vFogColor); }
