#version 450
#extension GL_GOOGLE_include_directive : require
// A layer blended over the copy of what was under it, both its rectangle's
// size, drawn within the rectangle; fully transparent layer pixels leave the
// target's pixel alone.
#include "blend_modes.glsl"
layout(constant_id = 1) const int mode = 0;
layout(set = 0, binding = 0) uniform texture2D layer;
layout(set = 0, binding = 1) uniform texture2D backdrop;
layout(set = 0, binding = 2) uniform sampler nearest;
layout(location = 0) in vec2 in_uv;
layout(location = 0) out vec4 out_color;

void main() {
    vec4 s = textureLod(sampler2D(layer, nearest), in_uv, 0.0);
    if (s.a <= 0.0) discard;
    vec4 d = textureLod(sampler2D(backdrop, nearest), in_uv, 0.0);
    out_color = blend_complex(mode, s, d);
}
