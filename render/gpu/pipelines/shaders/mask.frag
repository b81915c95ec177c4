#version 450
layout(set = 2, binding = 0) uniform texture2D maskee_texture;
layout(set = 2, binding = 1) uniform texture2D mask_texture;
layout(set = 2, binding = 2) uniform sampler mask_sampler;
layout(location = 0) in vec2 in_uv;
layout(location = 0) out vec4 out_color;
void main() {
    vec4 dst = textureLod(sampler2D(maskee_texture, mask_sampler), in_uv, 0.0);
    vec4 src = textureLod(sampler2D(mask_texture, mask_sampler), in_uv, 0.0);
    out_color = vec4(dst.rgb * src.a, dst.a * src.a);
}
