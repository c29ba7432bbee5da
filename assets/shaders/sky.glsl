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
void main() {
    vec4 farPoint = rt_MatrixInvVP * vec4(rt_Position.xy, 1.0, 1.0);
    vDir = farPoint.xyz / farPoint.w - rt_CameraPosition.xyz;
    gl_Position = vec4(rt_Position.xy, 1.0, 1.0);
}
@fragment
in vec3 vDir;
void main() {
    float t = clamp(0.5 + normalize(vDir).y * _Spread, 0.0, 1.0);
    fragColor = vec4(mix(_BottomColor.rgb, _TopColor.rgb, t), 1.0);
}
