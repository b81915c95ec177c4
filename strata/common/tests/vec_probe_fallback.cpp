#include "vec_probe_body.inc"
