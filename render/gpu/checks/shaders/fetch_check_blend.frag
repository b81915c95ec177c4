#version 450
#extension GL_GOOGLE_include_directive : require
#include "fetch_check_shade.glsl"
