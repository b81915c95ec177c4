#version 450
// A glow's triangle: the source's coordinates and, moved, the blur's.
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 source_in;
layout(location = 2) in vec2 blur_in;
layout(location = 0) out vec2 source_uv;
layout(location = 1) out vec2 blur_uv;

void main() {
    source_uv = source_in;
    blur_uv = blur_in;
    gl_Position = vec4(position.x * 2.0 - 1.0, 1.0 - position.y * 2.0, 0.0, 1.0);
}
