#version 450
// One box blur step of 2m + 1 whole weights and two end weights.
layout(location = 0) in vec2 uv;
layout(location = 0) out vec4 color;

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform sampler linear_clamp;
layout(set = 0, binding = 2) uniform BlurUniform {
    vec2 dir;
    float weights;
    float m;
    float m2;
    float first_weight;
    float last_offset;
    float last_weight;
    vec4 bounds;
} u;

vec4 read_at(vec2 at, vec2 lowest, vec2 highest) {
    return texture(sampler2D(source, linear_clamp), clamp(at, lowest, highest));
}

void main() {
    vec2 half_texel = 0.5 / vec2(textureSize(sampler2D(source, linear_clamp), 0));
    vec2 lowest = u.bounds.xy + half_texel;
    vec2 highest = u.bounds.zw - half_texel;
    // Each pixel is read at its centre: a bilinear read between two pixels is only
    // as exact as the driver's filtering, 8 bits on some, which rounds the pair.
    vec4 total = read_at(uv - u.dir, lowest, highest) * u.first_weight;
    for (float i = 0.0; i <= u.m2; i += 1.0) total += read_at(uv + u.dir * i, lowest, highest);
    total += u.first_weight * read_at(uv + u.dir * (u.m2 + 1.0), lowest, highest);
    color = floor(total / u.weights * 255.0 + 0.001) / 255.0;
}
