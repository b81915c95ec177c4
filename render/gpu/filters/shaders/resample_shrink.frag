#version 450
#extension GL_GOOGLE_include_directive : require
#extension GL_EXT_samplerless_texture_functions : require
// A small pixel is the average of the factor x factor pixels it stands for.
#include "resample.glsl"

void main() {
    ivec2 at = ivec2(gl_FragCoord.xy) * u.factor;
    vec4 sum = vec4(0.0);
    for (int y = 0; y < u.factor.y; ++y)
        for (int x = 0; x < u.factor.x; ++x) sum += read(at + ivec2(x, y));
    color = sum / float(u.factor.x * u.factor.y);
}
