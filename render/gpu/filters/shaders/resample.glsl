layout(location = 0) out vec4 color;
layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform ResampleUniform {
    ivec2 offset;
    ivec2 size;
    ivec2 factor;
    ivec2 padding;
} u;

// Reads past the part read give its edge.
vec4 read(ivec2 p) { return texelFetch(source, u.offset + clamp(p, ivec2(0), u.size - 1), 0); }
