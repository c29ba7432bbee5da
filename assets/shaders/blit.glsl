// Full-screen copy of _MainTex (what Graphics::blit uses without a material).
@shader Blit
@property _MainTex texture white
@zwrite off
@ztest always
@cull off
@pass COPY
@vertex
out vec2 vUV;
void main() {
    vUV = rt_UV;
    gl_Position = vec4(rt_Position.xy, 0.0, 1.0);
}
@fragment
in vec2 vUV;
void main() {
    fragColor = texture(_MainTex, vUV);
}
