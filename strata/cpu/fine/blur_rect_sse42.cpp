#include "strata/cpu/fine/blur_rect_body.inc"
