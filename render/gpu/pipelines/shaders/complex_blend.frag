#version 450
#extension GL_GOOGLE_include_directive : require
// A blend group's layer over a copy of the target, for the modes fixed-function
// blending cannot do; the result replaces the target's pixel. Premultiplied in
// and out; an empty layer texel leaves the target as it was. The layer covers
// its own rectangle (in_uv over it); the copy is the target's size.
#include "blend_modes.glsl"
layout(constant_id = 1) const int mode = 0;
layout(set = 0, binding = 0) uniform texture2D layer;
layout(set = 0, binding = 1) uniform texture2D backdrop;
layout(set = 0, binding = 2) uniform sampler nearest;
layout(location = 0) in vec2 in_uv;
layout(location = 0) out vec4 out_color;

void main() {
    vec4 s = textureLod(sampler2D(layer, nearest), in_uv, 0.0);
    vec4 d = texelFetch(sampler2D(backdrop, nearest), ivec2(gl_FragCoord.xy), 0);
    out_color = s.a > 0.0 ? blend_complex(mode, s, d) : d;
}
