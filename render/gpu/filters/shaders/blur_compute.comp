#version 450
#extension GL_EXT_samplerless_texture_functions : require
// Box blur steps of many regions in one dispatch. Each invocation makes up to
// `segment` pixels of one line with a sliding sum of whole 8-bit values, so a
// pixel costs a few reads whatever the blur's width. `zero` is added to every
// unsigned division and remainder: the compiler cannot know it, which keeps a
// Metal compiler fault away on some drivers.
layout(local_size_x = 64) in;

struct Blur {
    ivec4 region;
    ivec4 bounds;
    ivec4 reach;
    ivec2 offset;
    uint horizontal;
    int m;
    float edge_weight;
    float divisor;
    uint segment;
    uint line_groups;
    uint first_workgroup;
    uint pad0;
    uint pad1;
    uint pad2;
};

layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1, rgba8) uniform writeonly image2D destination;
layout(set = 0, binding = 2, std430) readonly buffer Steps {
    Blur steps[];
};
layout(set = 0, binding = 3) uniform Dispatch {
    uint count;
    uint workgroups;
    uint columns;
    uint zero;
} d;

Blur s;

ivec2 place(int along, int line) { return s.horizontal > 0u ? ivec2(along, line) : ivec2(line, along); }

vec4 read(int along, int line) {
    ivec2 p = clamp(place(along, line) + s.offset, s.bounds.xy, s.bounds.zw - 1);
    return round(texelFetch(source, p, 0) * 255.0);
}

void main() {
    uint index = gl_WorkGroupID.x + gl_WorkGroupID.y * d.columns;
    if (index >= d.workgroups) return;
    uint lo = 0u, hi = d.count;
    while (hi - lo > 1u) {
        uint mid = (lo + hi) / (2u + d.zero);
        if (steps[mid].first_workgroup <= index) lo = mid;
        else hi = mid;
    }
    s = steps[lo];
    bool across_x = s.horizontal > 0u;
    ivec2 rmin = across_x ? s.region.xy : s.region.yx;  // along, line
    ivec2 rmax = across_x ? s.region.zw : s.region.wz;
    ivec2 qmin = across_x ? s.reach.xy : s.reach.yx;
    ivec2 qmax = across_x ? s.reach.zw : s.reach.wz;
    uint local = index - s.first_workgroup;
    int line = rmin.y + int((local % (s.line_groups + d.zero)) * 64u + gl_LocalInvocationID.x);
    int start = rmin.x + int((local / (s.line_groups + d.zero)) * s.segment);
    if (line >= rmax.y || start >= rmax.x) return;
    int end = min(start + int(s.segment), rmax.x);
    int from = end, to = end;
    if (line >= qmin.y && line < qmax.y) {
        from = clamp(qmin.x, start, end);
        to = clamp(qmax.x, from, end);
    }
    for (int x = start; x < from; ++x) imageStore(destination, place(x, line), vec4(0.0));
    for (int x = to; x < end; ++x) imageStore(destination, place(x, line), vec4(0.0));
    if (from >= to) return;
    vec4 sum = vec4(0.0);
    for (int k = -s.m; k <= s.m; ++k) sum += read(from + k, line);
    vec4 before = read(from - s.m - 1, line);
    for (int x = from; x < to; ++x) {
        vec4 after = read(x + s.m + 1, line);
        vec4 total = sum * 255.0 + s.edge_weight * (before + after);
        imageStore(destination, place(x, line), floor(total / s.divisor + 0.001) / 255.0);
        vec4 leaving = read(x - s.m, line);
        sum += after - leaving;
        before = leaving;
    }
}
