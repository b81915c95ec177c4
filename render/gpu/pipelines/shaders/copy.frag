#version 450
// Level 0 only, so that a driver-forced anisotropic filter has nothing to act on.
layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform sampler source_sampler;
layout(location = 0) in vec2 in_uv;
layout(location = 0) out vec4 out_color;
void main() { out_color = textureLod(sampler2D(source, source_sampler), in_uv, 0.0); }
