// The ink fluid's passes (stable fluids on the texel grid): central differences
// for curl, divergence and gradient, Jacobi steps for pressure, bilinear
// back-tracing for advection. Velocities are in texels per second.
@shader NavierStokes
@property uVelocity texture black
@property uSource texture black
@property uTexture texture black
@property uCurl texture black
@property uPressure texture black
@property uDivergence texture black
@property texelSize vector 0.00390625 0.00390625 0 0
@property dt float 0.016
@property dissipation float 1
@property curl float 0
@property value float 1
@property aspectRatio float 1
@property radius float 0.01
@property targetPoint vector 0.5 0.5 0 0
@property color vector 0 0 0 0
@property backgroundColor color 0 0 0 1
@zwrite off
@ztest always
@cull off
@common
// Every pass is a full-screen draw; the grid passes read their four neighbours.
#ifdef VERTEX
out vec2 vUV;
void fullScreen(vec2 uv, vec3 position) {
    vUV = uv;
    gl_Position = vec4(position.xy, 0.0, 1.0);
}
#else
in vec2 vUV;
// Texel fetches for the grid passes: no filtering, which the rasteriser pays
// for on every sample; the edge texel repeats past the border.
vec4 at(sampler2D t, ivec2 offset) {
    ivec2 size = textureSize(t, 0);
    return texelFetch(t, clamp(ivec2(gl_FragCoord.xy) + offset, ivec2(0), size - 1), 0);
}
const ivec2 L_ = ivec2(-1, 0);
const ivec2 R_ = ivec2(1, 0);
const ivec2 T_ = ivec2(0, 1);
const ivec2 B_ = ivec2(0, -1);
const ivec2 C_ = ivec2(0, 0);
// The four grid neighbours of this texel.
void neighbours(sampler2D t, out vec4 l, out vec4 r, out vec4 tp, out vec4 b) {
    l = at(t, L_);
    r = at(t, R_);
    tp = at(t, T_);
    b = at(t, B_);
}
float divergenceHere() {
    vec4 l, r, t, b;
    neighbours(uVelocity, l, r, t, b);
    return 0.5 * (r.x - l.x + t.y - b.y);
}
// The velocity here pushed towards the vortex cores. The curl at this texel
// and its four neighbours comes from the 13 velocities around it: no curl
// pass of its own (each pass waits for the one before).
vec2 withVorticity() {
    vec2 c = at(uVelocity, C_).xy;
    vec2 l = at(uVelocity, L_).xy, r = at(uVelocity, R_).xy, t = at(uVelocity, T_).xy, b = at(uVelocity, B_).xy;
    vec2 ll = at(uVelocity, 2 * L_).xy, rr = at(uVelocity, 2 * R_).xy;
    vec2 tt = at(uVelocity, 2 * T_).xy, bb = at(uVelocity, 2 * B_).xy;
    vec2 lt = at(uVelocity, L_ + T_).xy, lb = at(uVelocity, L_ + B_).xy;
    vec2 rt = at(uVelocity, R_ + T_).xy, rb = at(uVelocity, R_ + B_).xy;
    float curlC = 0.5 * (r.y - l.y - t.x + b.x);
    float curlL = 0.5 * (c.y - ll.y - lt.x + lb.x);
    float curlR = 0.5 * (rr.y - c.y - rt.x + rb.x);
    float curlT = 0.5 * (rt.y - lt.y - tt.x + c.x);
    float curlB = 0.5 * (rb.y - lb.y - c.x + bb.x);
    // Push along the gradient of |curl| turned a quarter, towards the vortex cores.
    vec2 force = 0.5 * vec2(abs(curlT) - abs(curlB), abs(curlR) - abs(curlL));
    force /= length(force) + 0.0001;
    force *= curl * curlC;
    force.y = -force.y;
    return c + force * dt;
}
// One Jacobi step of the pressure, its start faded by `fade`; the divergence
// rides along in .y for the steps after it.
vec4 jacobi(float fade, float divergence) {
    vec4 l, r, t, b;
    neighbours(uPressure, l, r, t, b);
    return vec4((fade * (l.x + r.x + b.x + t.x) - divergence) * 0.25, divergence, 0.0, 1.0);
}
#endif
@pass DISPLAY
@vertex
void main() { fullScreen(rt_UV, rt_Position); }
@fragment
void main() {
    fragColor = vec4(texture(uTexture, vUV).rgb, 1.0);
}
@pass BACKGROUND
@vertex
void main() { fullScreen(rt_UV, rt_Position); }
@fragment
void main() {
    fragColor = backgroundColor;
}
@pass DISPLAY_SHADING
@vertex
void main() { fullScreen(rt_UV, rt_Position); }
@fragment
void main() {
    vec3 c = texture(uTexture, vUV).rgb;
    float dx = length(at(uTexture, R_).rgb) - length(at(uTexture, L_).rgb);
    float dy = length(at(uTexture, T_).rgb) - length(at(uTexture, B_).rgb);
    vec3 n = normalize(vec3(dx, dy, length(texelSize.xy)));
    float diffuse = clamp(dot(n, vec3(0.0, 0.0, 1.0)) + 0.7, 0.7, 1.0);
    fragColor = vec4(c * diffuse, 1.0);
}
@pass ADVECTION
@vertex
void main() { fullScreen(rt_UV, rt_Position); }
@fragment
void main() {
    vec2 back = vUV - dt * texture(uVelocity, vUV).xy * texelSize.xy;
    fragColor = dissipation * texture(uSource, back);
}
@pass DIVERGENCE
@vertex
void main() { fullScreen(rt_UV, rt_Position); }
@fragment
void main() {
    fragColor = vec4(divergenceHere(), 0.0, 0.0, 1.0);
}
@pass CURL
@vertex
void main() { fullScreen(rt_UV, rt_Position); }
@fragment
void main() {
    vec4 l, r, t, b;
    neighbours(uVelocity, l, r, t, b);
    fragColor = vec4(0.5 * (r.y - l.y - t.x + b.x), 0.0, 0.0, 1.0);
}
@pass VORTICITY
@vertex
void main() { fullScreen(rt_UV, rt_Position); }
@fragment
void main() {
    fragColor = vec4(withVorticity(), 0.0, 1.0);
}
@pass PRESSURE
@vertex
void main() { fullScreen(rt_UV, rt_Position); }
@fragment
void main() {
    // The first step left the divergence in .y.
    fragColor = jacobi(1.0, at(uPressure, C_).y);
}
@pass ADVECT_PROJECTED
@vertex
void main() { fullScreen(rt_UV, rt_Position); }
@fragment
void main() {
    // Velocity advection of the field less its pressure gradient, without a
    // pass that writes that field first: the gradient of the bilinear pressure
    // is the bilinear gradient, so the back-traced sample subtracts it from
    // four pressure samples around it. (The gradient here instead would save
    // them, but leaves the ink's edges speckled.)
    vec4 l, r, t, b;
    neighbours(uPressure, l, r, t, b);
    vec2 vel = at(uVelocity, C_).xy - 0.5 * vec2(r.x - l.x, t.x - b.x);
    vec2 back = vUV - dt * vel * texelSize.xy;
    vec2 dx = vec2(texelSize.x, 0.0), dy = vec2(0.0, texelSize.y);
    vec2 gradient = 0.5 * vec2(texture(uPressure, back + dx).x - texture(uPressure, back - dx).x,
                               texture(uPressure, back + dy).x - texture(uPressure, back - dy).x);
    fragColor = vec4(dissipation * (texture(uVelocity, back).xy - gradient), 0.0, 1.0);
}
@pass CLEAR
@vertex
void main() { fullScreen(rt_UV, rt_Position); }
@fragment
void main() {
    fragColor = value * at(uTexture, C_);
}
@pass PRESSURE_FIRST
@vertex
void main() { fullScreen(rt_UV, rt_Position); }
@fragment
void main() {
    // The first Jacobi step starts from last frame's pressure faded by value
    // and works out the divergence.
    fragColor = jacobi(value, divergenceHere());
}
@pass VORTICITY_SPLAT
@vertex
void main() { fullScreen(rt_UV, rt_Position); }
@fragment
void main() {
    // The demonstration's stirring splat, added in the same pass.
    vec2 p = vUV - targetPoint.xy;
    p.x *= aspectRatio;
    fragColor = vec4(withVorticity() + color.xy * exp(-dot(p, p) / radius), 0.0, 1.0);
}
