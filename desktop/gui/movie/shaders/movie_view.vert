#version 450
// One movie triangle: position in clip space, the texture coordinate and the
// share of the texture that holds the picture, passed on unchanged.
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 tex_coord;
layout(location = 2) in vec2 uv_share;
layout(location = 0) out vec2 v_tex_coord;
layout(location = 1) out vec2 v_uv_share;
void main() {
    gl_Position = vec4(position, 0.0, 1.0);
    v_tex_coord = tex_coord;
    v_uv_share = uv_share;
}
