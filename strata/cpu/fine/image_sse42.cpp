#include "strata/cpu/fine/image_body.inc"
