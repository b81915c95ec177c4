#include "core/bitmap/transform_body.inc"
