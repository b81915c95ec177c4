// The anchor of bench_avm1_clips: 10^6 iterations of
// `c._x = c._x + 1; c._rotation += 1` on an object whose accessors keep x in
// twips (truncated, saturated) and rotation normalised into -180..180, as a
// clip's display properties do. Prints the result and the loop's seconds.
'use strict';
function twips(v) {
  if (!Number.isFinite(v)) return -2147483648;
  const t = v * 20;
  if (t >= 2147483647) return 2147483647;
  if (t <= -2147483648) return -2147483648;
  return Math.trunc(t);
}
const c = {
  tx: 400,
  rot: 0,
  get _x() { return this.tx / 20; },
  set _x(v) {
    if (v === undefined || v === null) return;
    v = Number(v);
    if (Number.isNaN(v)) return;
    this.tx = twips(v);
  },
  get _rotation() { return this.rot; },
  set _rotation(v) {
    if (v === undefined || v === null) return;
    v = Number(v);
    if (Number.isNaN(v)) return;
    let r = v % 360;
    if (r < -180) r += 360;
    else if (r > 180) r -= 360;
    this.rot = r;
  },
};
const t0 = process.hrtime.bigint();
for (let i = 0; i < 1000000; i++) {
  c._x = c._x + 1;
  c._rotation += 1;
}
const s = Number(process.hrtime.bigint() - t0) / 1e9;
console.log(`${c._x} ${c._rotation} ${s}`);
