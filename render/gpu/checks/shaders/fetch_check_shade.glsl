// The fetch self-check's source: the white source texel times the flat colour,
// blended by the renderer's own fetch program over the pixel under it.
#include "../../pipelines/shaders/fetch_blend.glsl"
layout(set = 0, binding = 0) uniform texture2D source;
layout(set = 0, binding = 1) uniform sampler source_sampler;
layout(location = 0) flat in vec4 in_color;
layout(location = 0) out vec4 out_color;

vec4 shade() { return texture(sampler2D(source, source_sampler), vec2(0.5)) * in_color; }

void main() { out_color = over_fetched(shade()); }
