#version 450
#extension GL_GOOGLE_include_directive : require
// A bevel: highlight where the blur seen from the highlight's side is above the
// one from the shadow's side, shadow where it is below.
layout(location = 0) in vec2 source_uv;
layout(location = 1) in vec2 highlight_uv;
layout(location = 2) in vec2 shadow_uv;
layout(location = 0) out vec4 color;

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform sampler nearest_clamp;
layout(set = 0, binding = 2) uniform BevelUniform {
    vec4 highlight_color;
    vec4 shadow_color;
    float strength;
    uint bevel_type;
    uint knockout;
    uint composite_source;
} u;
layout(set = 0, binding = 3) uniform texture2D blurred;

#include "bevel_combine.glsl"

float blur_at(vec2 at) {
    if (at.x < 0.0 || at.y < 0.0 || at.x > 1.0 || at.y > 1.0) return 0.0;
    return texture(sampler2D(blurred, nearest_clamp), at).a;
}

void main() {
    float left = blur_at(highlight_uv), right = blur_at(shadow_uv);
    vec4 dest = texture(sampler2D(source, nearest_clamp), source_uv);
    float highlight = clamp((left - right) * u.strength, 0.0, 1.0);
    float shadow = clamp((right - left) * u.strength, 0.0, 1.0);
    vec4 g = u.highlight_color * highlight + u.shadow_color * shadow;
    color = bevel_combine(g, dest, u.bevel_type, u.knockout);
}
