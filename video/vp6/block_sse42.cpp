#include "video/vp6/block_body.inc"
