// Shows a fluid layer on a surface: the layer's colour over a dark ground
// (_MainTexture is what the fluid hands over every frame).
@shader InkDisplay
@property _MainTexture texture black
@property _Background color 0.06 0.05 0.1 1
@property _Gain float 1
@cull off
@pass FORWARD
@vertex
out vec2 vUV;
void main() {
    vUV = rt_UV;
    gl_Position = rt_MatrixVP * (rt_ObjectToWorld * vec4(rt_Position, 1.0));
}
@fragment
in vec2 vUV;
void main() {
    vec3 ink = abs(texture(_MainTexture, vUV).rgb) * _Gain;
    // A soft shoulder keeps bright, overlapping ink from clipping to white.
    ink = ink / (1.0 + ink * 0.6);
    fragColor = vec4(_Background.rgb + ink, 1.0);
}
