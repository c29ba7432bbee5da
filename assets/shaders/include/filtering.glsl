// Bilinear filtering from four texel fetches, the edge texel repeating past the
// border: the rasteriser's own filtering of half-float textures costs several
// times as much.
vec4 rt_bilinear(sampler2D t, vec2 uv) {
    ivec2 size = textureSize(t, 0);
    vec2 p = uv * vec2(size) - 0.5;
    vec2 f = fract(p);
    ivec2 lo = ivec2(floor(p));
    ivec2 hi = clamp(lo + 1, ivec2(0), size - 1);
    lo = clamp(lo, ivec2(0), size - 1);
    vec4 bottom = mix(texelFetch(t, lo, 0), texelFetch(t, ivec2(hi.x, lo.y), 0), f.x);
    vec4 top = mix(texelFetch(t, ivec2(lo.x, hi.y), 0), texelFetch(t, hi, 0), f.x);
    return mix(bottom, top, f.y);
}
