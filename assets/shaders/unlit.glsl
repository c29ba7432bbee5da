// Flat colour (times texture and vertex colour), with fog and the curved-world bend.
@shader Unlit
@property _Color color 1 1 1 1
@property _MainTex texture white
@property _CurvePower float 0
@property _CurveFactor vector 0 0 0 0
@property _CurveOffset float 0
@property _Fog float 1
@pass FORWARD
@common
@include curved_world.glsl
@include lighting.glsl
@include tint.glsl
@vertex
out vec2 vUV;
out vec4 vColor;
out float vFog;
flat out vec3 vFogColor;
void main() {
    vFogColor = rt_FogColor.rgb;
    vec3 world = rt_curveWorld((rt_ObjectToWorld * vec4(rt_Position, 1.0)).xyz);
    vUV = rt_UV;
    vColor = _Color * rt_Color;
    vFog = _Fog > 0.5 ? rt_fogFactor(distance(world, rt_CameraPosition.xyz)) : 1.0;
    vColor = rt_fogTint(vColor, vFog);
    gl_Position = rt_MatrixVP * vec4(world, 1.0);
}
@fragment
in vec2 vUV;
in vec4 vColor;
in float vFog;
flat in vec3 vFogColor;
void main() { fragColor = rt_tintedFragment(vUV, vColor, vFog, vFogColor); }
