#version 450
#extension GL_GOOGLE_include_directive : require
// Solid colours blended over the target's pixel, read by framebuffer fetch.
#include "fetch_blend.glsl"
layout(location = 0) in vec4 in_color;
layout(location = 0) out vec4 out_color;

void main() { out_color = over_fetched(in_color); }
