#include "core/bitmap/blend_body.inc"
