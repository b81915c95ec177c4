#version 450
// One box blur step: the coordinates start m texels back along the step's axis.
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv_in;
layout(location = 0) out vec2 uv;

layout(set = 0, binding = 2) uniform BlurUniform {
    vec2 dir;
    float weights;
    float m;
    float m2;
    float first_weight;
    float last_offset;
    float last_weight;
    vec4 bounds;
} u;

void main() {
    uv = uv_in - u.dir * u.m;
    gl_Position = vec4(position.x * 2.0 - 1.0, 1.0 - position.y * 2.0, 0.0, 1.0);
}
