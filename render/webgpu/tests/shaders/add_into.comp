#version 450
#extension GL_EXT_samplerless_texture_functions : require
// Each pixel of the destination is the source's plus a colour from a storage buffer.
layout(local_size_x = 8, local_size_y = 8) in;
layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1, rgba8) uniform writeonly image2D destination;
layout(set = 0, binding = 2, std430) readonly buffer Add {
    vec4 add;
};

void main() {
    ivec2 p = ivec2(gl_GlobalInvocationID.xy);
    if (p.x >= 16 || p.y >= 16) return;
    imageStore(destination, p, texelFetch(source, p, 0) + add);
}
