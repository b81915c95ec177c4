#version 450
#extension GL_GOOGLE_include_directive : require
#define FETCH_SAMPLES
#include "fetch_check_shade.glsl"
