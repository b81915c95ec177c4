// The same arithmetic as setPixel32 then getPixel32 over 1024 x 1024 pixels:
// premultiplied stores into a Uint32Array, then straight reads through a
// 256-entry reciprocal table. Prints its checksum and its seconds.
const SIZE = 1024;
const table = new Uint32Array(256);
for (let a = 1; a < 256; a++) table[a] = Math.floor((16678912 + a - 1) / a);
const px = new Uint32Array(SIZE * SIZE);
function setPixel32(x, y, argb) {
    const a = argb >>> 24;
    const r = (((argb >>> 16) & 255) * a + 127) / 255 | 0;
    const g = (((argb >>> 8) & 255) * a + 127) / 255 | 0;
    const b = ((argb & 255) * a + 127) / 255 | 0;
    px[y * SIZE + x] = (a << 24 | b << 16 | g << 8 | r) >>> 0;
}
function getPixel32(x, y) {
    const p = px[y * SIZE + x];
    const a = p >>> 24;
    const t = table[a];
    const r = ((t * (p & 255) + 32768) / 65536 | 0) & 255;
    const g = ((t * ((p >>> 8) & 255) + 32768) / 65536 | 0) & 255;
    const b = ((t * ((p >>> 16) & 255) + 32768) / 65536 | 0) & 255;
    return (a << 24 | r << 16 | g << 8 | b) >>> 0;
}
const t0 = process.hrtime.bigint();
let sum = 0;
for (let y = 0; y < SIZE; y++)
    for (let x = 0; x < SIZE; x++)
        setPixel32(x, y, (((x * 7 + y) & 255) << 24 | (x & 255) << 16 | (y & 255) << 8 | ((x ^ y) & 255)) >>> 0);
for (let y = 0; y < SIZE; y++)
    for (let x = 0; x < SIZE; x++)
        sum = (sum + getPixel32(x, y)) | 0;
const t1 = process.hrtime.bigint();
console.log("sum " + sum + " seconds " + Number(t1 - t0) / 1e9);
