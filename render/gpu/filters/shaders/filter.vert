#version 450
// A filter's covering triangle: positions in target space (0,0 top left, 1,1
// bottom right), texture coordinates passed on.
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv_in;
layout(location = 0) out vec2 uv;

void main() {
    uv = uv_in;
    gl_Position = vec4(position.x * 2.0 - 1.0, 1.0 - position.y * 2.0, 0.0, 1.0);
}
