#include "render/software/tint_body.inc"
