#version 450
// A bevel's triangle: the source's coordinates and the blur's from the
// highlight's and the shadow's side.
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 source_in;
layout(location = 2) in vec2 highlight_in;
layout(location = 3) in vec2 shadow_in;
layout(location = 0) out vec2 source_uv;
layout(location = 1) out vec2 highlight_uv;
layout(location = 2) out vec2 shadow_uv;

void main() {
    source_uv = source_in;
    highlight_uv = highlight_in;
    shadow_uv = shadow_in;
    gl_Position = vec4(position.x * 2.0 - 1.0, 1.0 - position.y * 2.0, 0.0, 1.0);
}
