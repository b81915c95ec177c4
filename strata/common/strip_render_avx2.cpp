#include "strata/common/strip_ops_body.inc"
#include "strata/common/strip_render_body.inc"
