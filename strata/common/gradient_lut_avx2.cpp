#include "strata/common/gradient_lut_body.inc"
