#include "render/software/bitmaps/tint_body.inc"
