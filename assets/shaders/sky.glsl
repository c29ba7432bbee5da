// Sky behind everything: a vertical gradient by view direction. Looking
// straight ahead (direction y = 0) is the midpoint; _Spread scales how fast it
// turns to _TopColor above and _BottomColor below.
@shader Sky
@queue background
@property _TopColor color 0.35 0.6 0.95 1
@property _BottomColor color 0.95 0.85 0.75 1
@property _Spread float 1
@zwrite off
@ztest lequal
@cull off
@pass SKY
@vertex
out vec3 vDir;
// Uniforms reach the fragment stage as flat varyings: the software rasteriser
// fetches a uniform there lane by lane for every 8 pixels, a flat input once.
flat out vec3 vBottom;
flat out vec3 vRise;
flat out float vSpread;
void main() {
    vBottom = _BottomColor.rgb;
    vRise = _TopColor.rgb - _BottomColor.rgb;
    vSpread = _Spread;
    vec4 farPoint = rt_MatrixInvVP * vec4(rt_Position.xy, 1.0, 1.0);
    vDir = farPoint.xyz / farPoint.w - rt_CameraPosition.xyz;
    gl_Position = vec4(rt_Position.xy, 1.0, 1.0);
}
@fragment
in vec3 vDir;
flat in vec3 vBottom;
flat in vec3 vRise;
flat in float vSpread;
void main() {
    float t = clamp(0.5 + normalize(vDir).y * vSpread, 0.0, 1.0);
    fragColor = vec4(vBottom + vRise * t, 1.0);
}
