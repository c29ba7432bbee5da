// The ink fluid's passes (stable fluids on the texel grid): central differences
// for curl, divergence and gradient, Jacobi steps for pressure, bilinear
// back-tracing for advection. Velocities are in texels per second.
@shader NavierStokes
@property uVelocity texture black
@property uSource texture black
@property uTexture texture black
@property uTarget texture black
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
@pass SPLAT
@vertex
void main() { fullScreen(rt_UV, rt_Position); }
@fragment
void main() {
    vec2 p = vUV - targetPoint.xy;
    p.x *= aspectRatio;
    fragColor = at(uTarget, C_) + color * exp(-dot(p, p) / radius);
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
    vec4 l, r, t, b;
    neighbours(uVelocity, l, r, t, b);
    fragColor = vec4(0.5 * (r.x - l.x + t.y - b.y), 0.0, 0.0, 1.0);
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
    vec4 l, r, t, b;
    neighbours(uCurl, l, r, t, b);
    float C = at(uCurl, C_).x;
    // Push along the gradient of |curl| turned a quarter, towards the vortex cores.
    vec2 force = 0.5 * vec2(abs(t.x) - abs(b.x), abs(r.x) - abs(l.x));
    force /= length(force) + 0.0001;
    force *= curl * C;
    force.y = -force.y;
    vec2 vel = at(uVelocity, C_).xy + force * dt;
    fragColor = vec4(vel, 0.0, 1.0);
}
@pass PRESSURE
@vertex
void main() { fullScreen(rt_UV, rt_Position); }
@fragment
void main() {
    vec4 l, r, t, b;
    neighbours(uPressure, l, r, t, b);
    float divergence = at(uDivergence, C_).x;
    // value fades the pressure read (the first step's start), sparing a CLEAR pass.
    fragColor = vec4((value * (l.x + r.x + b.x + t.x) - divergence) * 0.25, 0.0, 0.0, 1.0);
}
@pass GRADIENT_SUBTRACT
@vertex
void main() { fullScreen(rt_UV, rt_Position); }
@fragment
void main() {
    vec4 l, r, t, b;
    neighbours(uPressure, l, r, t, b);
    vec2 vel = at(uVelocity, C_).xy - 0.5 * vec2(r.x - l.x, t.x - b.x);
    fragColor = vec4(vel, 0.0, 1.0);
}
@pass CLEAR
@vertex
void main() { fullScreen(rt_UV, rt_Position); }
@fragment
void main() {
    fragColor = value * at(uTexture, C_);
}
