#include "render/software/blur_simd_body.inc"
