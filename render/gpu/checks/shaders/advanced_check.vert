#version 450
// The advanced-blend self-check's draws: clip-space positions, colours and
// texture coordinates passed on.
layout(location = 0) in vec2 position;
layout(location = 1) in vec4 color;
layout(location = 2) in vec2 uv;
layout(location = 0) out vec4 out_color;
layout(location = 1) out vec2 out_uv;

void main() {
    gl_Position = vec4(position, 0.0, 1.0);
    out_color = color;
    out_uv = uv;
}
