#include "video/h263/recon_body.inc"
