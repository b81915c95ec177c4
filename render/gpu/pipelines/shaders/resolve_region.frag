#version 450
#extension GL_EXT_samplerless_texture_functions : require
// Each target pixel: the average of the samples of the source pixel at the
// region's origin plus its own position.
layout(constant_id = 0) const uint samples = 4u;
layout(set = 0, binding = 0) uniform texture2DMS source;
layout(location = 0) flat in uvec2 origin;
layout(location = 0) out vec4 color;

void main() {
    ivec2 pixel = ivec2(gl_FragCoord.xy) + ivec2(origin);
    vec4 sum = vec4(0.0);
    for (uint s = 0u; s < samples; ++s) sum += texelFetch(source, pixel, int(s));
    color = sum / float(samples);
}
