#version 450
// Images with premultiplied alpha, tinted by the vertex colour made premultiplied.
layout(set = 1, binding = 0) uniform texture2D picture;
layout(set = 1, binding = 1) uniform sampler picture_sampler;
layout(location = 0) in vec2 v_uv;
layout(location = 1) in vec4 v_color;
layout(location = 0) out vec4 out_color;
void main() {
    out_color = vec4(v_color.rgb * v_color.a, v_color.a) * texture(sampler2D(picture, picture_sampler), v_uv);
}
