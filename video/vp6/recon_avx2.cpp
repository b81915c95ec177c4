#include "video/vp6/recon_body.inc"
