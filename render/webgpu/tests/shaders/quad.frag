#version 450
layout(set = 1, binding = 0) uniform texture2D bitmap;
layout(set = 1, binding = 1) uniform sampler bitmap_sampler;
layout(location = 0) in vec2 v_uv;
layout(location = 0) out vec4 out_color;
void main() { out_color = texture(sampler2D(bitmap, bitmap_sampler), v_uv); }
