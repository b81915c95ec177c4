#version 450
#extension GL_GOOGLE_include_directive : require
// Bitmap fills and layers blended over the backdrop snapshot.
#include "bitmap_shade.glsl"
#include "backdrop_blend.glsl"
layout(location = 0) out vec4 out_color;

void main() { out_color = over_backdrop(shade()); }
