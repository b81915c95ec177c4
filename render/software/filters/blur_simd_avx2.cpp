#include "render/software/filters/blur_simd_body.inc"
