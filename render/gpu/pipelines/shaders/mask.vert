#version 450
#extension GL_GOOGLE_include_directive : require
// A layer under an alpha mask, drawn over the target.
#include "common.glsl"
layout(location = 0) in vec2 position;
layout(location = 0) out vec2 out_uv;
void main() {
    gl_Position = globals.global_matrix * (transforms.t[gl_InstanceIndex].world_matrix * vec4(position, 0.0, 1.0));
    out_uv = position;
}
