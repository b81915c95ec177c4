// A draw blended over the backdrop snapshot (group 3) at its own pixel; the
// result replaces the pixel. Fully transparent fragments leave it alone.
#include "blend_modes.glsl"

layout(constant_id = 1) const int blend_mode = 0;
layout(set = 3, binding = 0) uniform texture2D backdrop;
layout(set = 3, binding = 1) uniform sampler backdrop_sampler;

vec4 over_backdrop(vec4 s) {
    if (s.a <= 0.0) discard;
    vec4 d = texelFetch(sampler2D(backdrop, backdrop_sampler), ivec2(gl_FragCoord.xy), 0);
    return blend_complex(blend_mode, s, d);
}
