#version 450
// The textured sources: the check's 2 x 1 source texture, sampled nearest.
layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform sampler source_sampler;
layout(location = 0) in vec4 in_color;
layout(location = 1) in vec2 in_uv;
layout(location = 0) out vec4 out_color;

void main() { out_color = texture(sampler2D(source, source_sampler), in_uv); }
