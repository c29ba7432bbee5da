// Camera-facing particle quads (built in world space on the CPU): vertex colour
// times a soft round spot (or _MainTex when set), alpha blended.
@shader Particle
@queue transparent
@property _Color color 1 1 1 1
@property _MainTex texture white
@property _Soft float 1
@blend alpha
@zwrite off
@cull off
@pass FORWARD
@vertex
out vec2 vUV;
out vec4 vColor;
flat out float vSoft;  // a uniform read per fragment costs the rasteriser a fetch per lane
void main() {
    vUV = rt_UV;
    vSoft = _Soft;
    vColor = rt_Color * _Color;
    gl_Position = rt_MatrixVP * vec4(rt_Position, 1.0);
}
@fragment
in vec2 vUV;
in vec4 vColor;
flat in float vSoft;
void main() {
    vec2 d = vUV * 2.0 - 1.0;
    float spot = vSoft > 0.5 ? clamp(1.0 - dot(d, d), 0.0, 1.0) : 1.0;
    vec4 c = vColor * rt_mainTex(vUV);
    fragColor = vec4(c.rgb, c.a * spot);
}
