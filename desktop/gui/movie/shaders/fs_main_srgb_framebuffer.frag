#version 450
#extension GL_GOOGLE_include_directive : require
// The movie onto an sRGB surface, which encodes again what it is given: the
// colours decoded to linear first (unpremultiplied while alpha is above 0).
#include "movie_sample.glsl"
vec3 srgb_to_linear(vec3 c) {
    vec3 low = c / 12.92;
    vec3 high = pow((c + 0.055) / 1.055, vec3(2.4));
    return mix(high, low, lessThan(c, vec3(0.04045)));
}
void main() {
    vec4 texel = movie_texel();
    vec3 colour = texel.a > 0.0 ? texel.rgb / texel.a : texel.rgb;
    out_color = vec4(srgb_to_linear(colour) * texel.a, texel.a);
}
