#include "strata/cpu/fine/gradient_body.inc"
