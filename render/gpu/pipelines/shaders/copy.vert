#version 450
// Plain copies: positions in 0..1 of the target, y down.
layout(location = 0) in vec2 position;
layout(location = 1) in vec3 uv;
layout(location = 0) out vec2 out_uv;
void main() {
    gl_Position = vec4(position.x * 2.0 - 1.0, 1.0 - position.y * 2.0, 0.0, 1.0);
    out_uv = uv.xy / uv.z;
}
