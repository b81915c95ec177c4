#version 450
#extension GL_GOOGLE_include_directive : require
// A glow or drop shadow: the colour by the blurred alpha, inside or outside the shape.
layout(location = 0) in vec2 source_uv;
layout(location = 1) in vec2 blur_uv;
layout(location = 0) out vec4 color;

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform sampler nearest_clamp;
layout(set = 0, binding = 2) uniform GlowUniform {
    vec4 color;
    float strength;
    uint inner;
    uint knockout;
    uint composite_source;
    vec4 bounds;
} u;
layout(set = 0, binding = 3) uniform texture2D blurred;

#include "glow.glsl"

void main() {
    vec2 half_texel = 0.5 / vec2(textureSize(sampler2D(blurred, nearest_clamp), 0));
    float blur = 0.0;
    if (blur_uv.x >= u.bounds.x && blur_uv.y >= u.bounds.y && blur_uv.x <= u.bounds.z && blur_uv.y <= u.bounds.w)
        blur = texture(sampler2D(blurred, nearest_clamp), clamp(blur_uv, u.bounds.xy + half_texel,
                                                                u.bounds.zw - half_texel)).a;
    vec4 dest = texture(sampler2D(source, nearest_clamp), source_uv);
    color = glow_of(blur, dest, u.color, u.strength, u.inner, u.knockout, u.composite_source);
}
