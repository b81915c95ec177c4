#include "strata/cpu/fine/highp_body.inc"
#include "strata/cpu/fine/lowp_body.inc"
