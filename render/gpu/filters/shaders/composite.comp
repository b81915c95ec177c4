#version 450
#extension GL_EXT_samplerless_texture_functions : require
#extension GL_GOOGLE_include_directive : require
// Glows, colour matrices and copies of many places of an atlas in one
// dispatch, one pixel an invocation; only the places are written.
layout(local_size_x = 64) in;

struct Composite {
    ivec4 place;
    uint kind;
    uint first_workgroup;
    uint row_groups;
    uint blur_is_input;
    vec4 color;
    float strength;
    uint inner;
    uint knockout;
    uint composite_source;
    vec2 blur_offset;
    vec2 pad;
    vec4 matrix[5];
};

layout(set = 0, binding = 0) uniform texture2D input_texture;
layout(set = 0, binding = 1) uniform texture2D blurred;
layout(set = 0, binding = 2, rgba8) uniform writeonly image2D destination;
layout(set = 0, binding = 3, std430) readonly buffer Composites {
    Composite composites[];
};
layout(set = 0, binding = 4) uniform Dispatch {
    uint count;
    uint workgroups;
    uint columns;
    uint zero;
} d;

#include "glow.glsl"

void main() {
    uint index = gl_WorkGroupID.x + gl_WorkGroupID.y * d.columns;
    if (index >= d.workgroups) return;
    uint lo = 0u, hi = d.count;
    while (hi - lo > 1u) {
        uint mid = (lo + hi) / (2u + d.zero);
        if (composites[mid].first_workgroup <= index) lo = mid;
        else hi = mid;
    }
    Composite c = composites[lo];
    uint local = index - c.first_workgroup;
    ivec2 p = ivec2(c.place.x + int((local % (c.row_groups + d.zero)) * 64u + gl_LocalInvocationID.x),
                    c.place.y + int(local / (c.row_groups + d.zero)));
    if (p.x >= c.place.z || p.y >= c.place.w) return;
    vec4 dest = texelFetch(input_texture, p, 0);
    vec4 result = dest;
    if (c.kind == 1u) {
        vec4 straight = dest.a > 0.0 ? vec4(dest.rgb / dest.a, dest.a) : vec4(0.0);
        vec4 v;
        for (int row = 0; row < 4; ++row) {
            int o = row * 5;
            float sum = c.matrix[(o + 4) / 4][(o + 4) % 4] / 255.0;
            for (int k = 0; k < 4; ++k) sum += c.matrix[(o + k) / 4][(o + k) % 4] * straight[k];
            v[row] = clamp(sum, 0.0, 1.0);
        }
        result = vec4(v.rgb * v.a, v.a);
    } else if (c.kind < 1u) {
        vec2 size = vec2(c.place.zw - c.place.xy);
        vec2 at = vec2(p - c.place.xy) + 0.5 + c.blur_offset;
        float blur = 0.0;
        if (at.x >= 0.0 && at.y >= 0.0 && at.x <= size.x && at.y <= size.y) {
            ivec2 t = clamp(ivec2(floor(at)) + c.place.xy, c.place.xy, c.place.zw - 1);
            blur = c.blur_is_input > 0u ? texelFetch(input_texture, t, 0).a : texelFetch(blurred, t, 0).a;
        }
        result = glow_of(blur, dest, c.color, c.strength, c.inner, c.knockout, c.composite_source);
    }
    imageStore(destination, p, result);
}
