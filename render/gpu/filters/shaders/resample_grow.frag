#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// Grown back bilinearly between the small pixels' centres.
#include "resample.glsl"

void main() {
    vec2 c = gl_FragCoord.xy / vec2(u.factor) - 0.5;
    vec2 b = floor(c);
    vec2 t = c - b;
    ivec2 p = ivec2(b);
    color = mix(mix(read(p), read(p + ivec2(1, 0)), t.x), mix(read(p + ivec2(0, 1)), read(p + ivec2(1, 1)), t.x), t.y);
}
