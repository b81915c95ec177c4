#version 450
#extension GL_GOOGLE_include_directive : require
// Solid colours: fills and strokes, placed by the stroke rules.
#include "common.glsl"
#include "stroke.glsl"

layout(location = 0) in vec2 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec2 normal;
layout(location = 3) in float stroke;
layout(location = 0) out vec4 out_color;

void main() {
    Transforms t = transforms.t[gl_InstanceIndex];
    vec4 at = t.world_matrix * vec4(position, 0.0, 1.0);
    vec2 placed = stroke_place(t.world_matrix, at.xy, normal, stroke);
    gl_Position = globals.global_matrix * vec4(placed, at.z, at.w);
    vec4 c = clamp(color * t.mult_color + t.add_color, 0.0, 1.0);
    out_color = vec4(c.rgb * c.a, c.a);
}
