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
// Every pass is a full-screen draw reading its four neighbours.
#ifdef VERTEX
out vec2 vUV;
out vec2 vL;
out vec2 vR;
out vec2 vT;
out vec2 vB;
void fullScreen(vec2 uv, vec3 position) {
    vUV = uv;
    vL = vUV - vec2(texelSize.x, 0.0);
    vR = vUV + vec2(texelSize.x, 0.0);
    vT = vUV + vec2(0.0, texelSize.y);
    vB = vUV - vec2(0.0, texelSize.y);
    gl_Position = vec4(position.xy, 0.0, 1.0);
}
#else
in vec2 vUV;
in vec2 vL;
in vec2 vR;
in vec2 vT;
in vec2 vB;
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
    float dx = length(texture(uTexture, vR).rgb) - length(texture(uTexture, vL).rgb);
    float dy = length(texture(uTexture, vT).rgb) - length(texture(uTexture, vB).rgb);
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
    fragColor = texture(uTarget, vUV) + color * exp(-dot(p, p) / radius);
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
    float L = texture(uVelocity, vL).x;
    float R = texture(uVelocity, vR).x;
    float T = texture(uVelocity, vT).y;
    float B = texture(uVelocity, vB).y;
    fragColor = vec4(0.5 * (R - L + T - B), 0.0, 0.0, 1.0);
}
@pass CURL
@vertex
void main() { fullScreen(rt_UV, rt_Position); }
@fragment
void main() {
    float L = texture(uVelocity, vL).y;
    float R = texture(uVelocity, vR).y;
    float T = texture(uVelocity, vT).x;
    float B = texture(uVelocity, vB).x;
    fragColor = vec4(0.5 * (R - L - T + B), 0.0, 0.0, 1.0);
}
@pass VORTICITY
@vertex
void main() { fullScreen(rt_UV, rt_Position); }
@fragment
void main() {
    float L = abs(texture(uCurl, vL).x);
    float R = abs(texture(uCurl, vR).x);
    float T = abs(texture(uCurl, vT).x);
    float B = abs(texture(uCurl, vB).x);
    float C = texture(uCurl, vUV).x;
    // Push along the gradient of |curl| turned a quarter, towards the vortex cores.
    vec2 force = 0.5 * vec2(T - B, R - L);
    force /= length(force) + 0.0001;
    force *= curl * C;
    force.y = -force.y;
    vec2 vel = texture(uVelocity, vUV).xy + force * dt;
    fragColor = vec4(vel, 0.0, 1.0);
}
@pass PRESSURE
@vertex
void main() { fullScreen(rt_UV, rt_Position); }
@fragment
void main() {
    float L = texture(uPressure, vL).x;
    float R = texture(uPressure, vR).x;
    float T = texture(uPressure, vT).x;
    float B = texture(uPressure, vB).x;
    float divergence = texture(uDivergence, vUV).x;
    fragColor = vec4((L + R + B + T - divergence) * 0.25, 0.0, 0.0, 1.0);
}
@pass GRADIENT_SUBTRACT
@vertex
void main() { fullScreen(rt_UV, rt_Position); }
@fragment
void main() {
    float L = texture(uPressure, vL).x;
    float R = texture(uPressure, vR).x;
    float T = texture(uPressure, vT).x;
    float B = texture(uPressure, vB).x;
    vec2 vel = texture(uVelocity, vUV).xy - 0.5 * vec2(R - L, T - B);
    fragColor = vec4(vel, 0.0, 1.0);
}
@pass CLEAR
@vertex
void main() { fullScreen(rt_UV, rt_Position); }
@fragment
void main() {
    fragColor = value * texture(uTexture, vUV);
}
