#version 450
#extension GL_GOOGLE_include_directive : require
#define STROKE
#include "common.glsl"
#include "stroke.glsl"
#include "textured_vertex.glsl"
