#include "strata/common/flatten_body.inc"
