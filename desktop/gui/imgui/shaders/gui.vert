#version 450
// The GUI's triangles, in GUI pixels, to clip space (y up).
layout(set = 0, binding = 0) uniform Screen {
    vec2 scale;
    vec2 translate;
} screen;
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
layout(location = 0) out vec2 v_uv;
layout(location = 1) out vec4 v_color;
void main() {
    v_uv = uv;
    v_color = color;
    gl_Position = vec4(position * screen.scale + screen.translate, 0.0, 1.0);
}
