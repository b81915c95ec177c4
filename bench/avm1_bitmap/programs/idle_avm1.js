// The baseline of bench_avm1_bitmap: the same frames with an onEnterFrame
// that does nothing.
var frames = 0;
_root.onEnterFrame = function () { frames++; };
