// The anchor of bench_avm1_bitmap: 100 frames, each writing 65,536 pixels
// through a function that premultiplies a straight ARGB colour into a
// Uint32Array and reading them back through one that unpremultiplies, as
// setPixel32 and getPixel32 do. Prints the last frame's sum and the seconds.
'use strict';
const px = new Uint32Array(65536);
function setPixel32(x, y, argb) {
  if (x < 0 || x >= 256 || y < 0 || y >= 256) return;
  const a = argb >>> 24;
  const r = (((argb >>> 16) & 255) * a + 127) / 255 | 0;
  const g = (((argb >>> 8) & 255) * a + 127) / 255 | 0;
  const b = ((argb & 255) * a + 127) / 255 | 0;
  px[y * 256 + x] = (a << 24 | r << 16 | g << 8 | b) >>> 0;
}
function unpremultiply(c, a) { return Math.min(255, ((c * 255 + (a >> 1)) / a) | 0); }
function getPixel32(x, y) {
  if (x < 0 || x >= 256 || y < 0 || y >= 256) return 0;
  const p = px[y * 256 + x];
  const a = p >>> 24;
  if (a === 0) return 0;
  return (a << 24 | unpremultiply((p >>> 16) & 255, a) << 16 | unpremultiply((p >>> 8) & 255, a) << 8 |
          unpremultiply(p & 255, a)) | 0;
}
const t0 = process.hrtime.bigint();
let sum = 0;
for (let frame = 0; frame < 100; frame++) {
  for (let y = 0; y < 256; y++) for (let x = 0; x < 256; x++) setPixel32(x, y, (0x80000000 | (x << 8) | y) >>> 0);
  sum = 0;
  for (let y = 0; y < 256; y++) for (let x = 0; x < 256; x++) sum += getPixel32(x, y) & 0xFFFFFF;
}
const seconds = Number(process.hrtime.bigint() - t0) / 1e9;
console.log(`sum ${sum} ${seconds}`);
