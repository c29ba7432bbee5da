// Interface quads: texture (sprite, glyph atlas or white) times vertex colour,
// drawn over everything in the order given.
@shader UI
@queue transparent
@property _MainTex texture white
@blend alpha
@zwrite off
@ztest always
@cull off
@pass UI
@vertex
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = rt_UV;
    vColor = rt_Color;
    gl_Position = rt_MatrixVP * (rt_ObjectToWorld * vec4(rt_Position, 1.0));
}
@fragment
in vec2 vUV;
in vec4 vColor;
void main() {
    fragColor = rt_mainTex(vUV) * vColor;
}
