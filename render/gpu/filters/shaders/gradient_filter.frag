#version 450
#extension GL_GOOGLE_include_directive : require
// Gradient glow and bevel: the blurred alpha (or the difference of the two
// sides') picks a colour of the ramp.
layout(location = 0) in vec2 source_uv;
layout(location = 1) in vec2 highlight_uv;
layout(location = 2) in vec2 shadow_uv;
layout(location = 0) out vec4 color;

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform sampler nearest_clamp;
layout(set = 0, binding = 2) uniform GradientUniform {
    float strength;
    uint bevel;
    uint kind;
    uint knockout;
} u;
layout(set = 0, binding = 3) uniform texture2D blurred;
layout(set = 0, binding = 4) uniform texture2D ramp;

#include "bevel_combine.glsl"

// The blurred alpha in 0-255 units, mixed bilinearly from whole texels; texels
// outside the texture count as 0.
float alpha_at(vec2 at) {
    ivec2 size = textureSize(sampler2D(blurred, nearest_clamp), 0);
    vec2 pos = at * vec2(size) - 0.5;
    vec2 p = floor(pos);
    vec2 f = pos - p;
    float v[4];
    for (int k = 0; k < 4; ++k) {
        ivec2 t = ivec2(p) + ivec2(k & 1, k >> 1);
        v[k] = (t.x < 0 || t.y < 0 || t.x >= size.x || t.y >= size.y)
                   ? 0.0
                   : round(texelFetch(sampler2D(blurred, nearest_clamp), t, 0).a * 255.0);
    }
    return mix(mix(v[0], v[1], f.x), mix(v[2], v[3], f.x), f.y);
}

void main() {
    vec4 dest = texture(sampler2D(source, nearest_clamp), source_uv);
    float right = alpha_at(shadow_uv);
    float index;
    if (u.bevel > 0u) index = 128.0 + floor((alpha_at(highlight_uv) - right) * u.strength * 0.5);
    else index = floor(right * u.strength);
    int i = int(clamp(index, 0.0, 255.0));
    vec4 c = texelFetch(sampler2D(ramp, nearest_clamp), ivec2(i, 0), 0);
    vec4 g = vec4(c.rgb * c.a, c.a);
    color = bevel_combine(g, dest, u.kind, u.knockout);
}
