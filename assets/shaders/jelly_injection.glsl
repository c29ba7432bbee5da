// Draws an injection mesh into the fluid's targets through "custom_ObjectToClip":
// momentum from _Velocity into the velocity target (_EmmitDensity 0), ink from
// _DensityColor and _Density into the density target (_EmmitDensity 1). A soft
// round falloff over the mesh's UVs, added to what is there.
@shader JellyInjection
@property _Velocity vector 0 0 0 0
@property _DensityColor color 1 1 1 1
@property _Density float 1
@property _EmmitDensity float 0
@property custom_ObjectToClip matrix
@blend premultiplied
@zwrite off
@ztest always
@cull off
@pass INJECT
@vertex
out vec2 vUV;
void main() {
    vUV = rt_UV;
    vec4 clip = custom_ObjectToClip * vec4(rt_Position, 1.0);
    // The targets have no depth: flatten so no plane clips the splat.
    gl_Position = vec4(clip.xy, 0.0, clip.w);
}
@fragment
in vec2 vUV;
void main() {
    vec2 d = vUV - 0.5;
    float w = exp(-dot(d, d) * 24.0);
    if (_EmmitDensity < 0.5) fragColor = vec4(_Velocity.xy * w, 0.0, 0.0);
    else fragColor = _DensityColor * (_Density * w);
}
