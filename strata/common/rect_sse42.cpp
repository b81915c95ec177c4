#include "strata/common/rect_body.inc"
