#version 450
#extension GL_GOOGLE_include_directive : require
// The movie onto a linear surface: the stored (sRGB-encoded) values as they are.
#include "movie_sample.glsl"
void main() { out_color = movie_texel(); }
