#version 450
// A textured quad placed by a per-draw transform (a 2x3 matrix in two rows).
layout(set = 0, binding = 0) uniform Transform {
    vec4 row0;
    vec4 row1;
} transform;
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 0) out vec2 v_uv;
void main() {
    v_uv = uv;
    vec3 p = vec3(position, 1.0);
    gl_Position = vec4(dot(transform.row0.xyz, p), dot(transform.row1.xyz, p), 0.0, 1.0);
}
