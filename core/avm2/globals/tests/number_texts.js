// Writes random doubles with node's toFixed, toPrecision, toExponential and
// toString(radix) texts, one line each: hex fixed-digits text precision text
// exponential-digits text radix text. Usage: node number_texts.js OUT
const fs = require('fs');
let seed = 12345;
function rnd() { seed = (seed * 1103515245 + 12345) % 2147483648; return seed / 2147483648; }
const buf = new DataView(new ArrayBuffer(8));
const lines = [];
for (let i = 0; i < 10000; i++) {
  let x;
  const kind = rnd();
  if (kind < 0.4) {
    x = (rnd() - 0.5) * Math.pow(10, Math.floor(rnd() * 12) - 4);
  } else if (kind < 0.6) {
    x = Math.round(rnd() * 100000) / Math.pow(10, Math.floor(rnd() * 6));
  } else {
    buf.setUint32(0, Math.floor(rnd() * 4294967296));
    buf.setUint32(4, Math.floor(rnd() * 4294967296));
    x = buf.getFloat64(0);
    if (!isFinite(x) || Math.abs(x) >= 1e21) x = rnd();
  }
  buf.setFloat64(0, x);
  const hex = buf.getUint32(0).toString(16).padStart(8, '0') + buf.getUint32(4).toString(16).padStart(8, '0');
  const f = Math.floor(rnd() * 21), p = 1 + Math.floor(rnd() * 21), e = Math.floor(rnd() * 21);
  const r = 2 + Math.floor(rnd() * 35);
  lines.push([hex, f, x.toFixed(f), p, x.toPrecision(p), e, x.toExponential(e), r, x.toString(r)].join(' '));
}
fs.writeFileSync(process.argv[2], lines.join('\n') + '\n');
