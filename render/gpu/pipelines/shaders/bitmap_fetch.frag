#version 450
#extension GL_GOOGLE_include_directive : require
// Bitmap fills and layers blended over the target's pixel, read by framebuffer fetch.
#include "bitmap_shade.glsl"
#include "fetch_blend.glsl"
layout(location = 0) out vec4 out_color;

void main() { out_color = over_fetched(shade()); }
