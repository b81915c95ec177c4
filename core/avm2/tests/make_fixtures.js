// Writes the conversion fixtures, with node as the oracle:
//   number_to_string.txt  bits-hex  node-text  expected-text
//   string_to_number.txt  utf16-hex  bits-hex-of-Number(s)
//   compare.txt           i j  a==b a===b a<b a>=b  (over the value list below)
// Usage: node make_fixtures.js OUTDIR
'use strict';
const fs = require('fs');
const path = require('path');
const out = process.argv[2];
fs.mkdirSync(out, { recursive: true });

// Deterministic generator (xorshift128+ on BigInt, 64-bit).
let s0 = 0x9E3779B97F4A7C15n, s1 = 0xD1B54A32D192ED03n;
const M64 = (1n << 64n) - 1n;
function next64() {
  let x = s0; const y = s1;
  s0 = y; x ^= (x << 23n) & M64; s1 = x ^ y ^ (x >> 17n) ^ (y >> 26n);
  return (s1 + y) & M64;
}
function rnd(n) { return Number(next64() % BigInt(n)); }
const buf = new DataView(new ArrayBuffer(8));
function fromBits(b) { buf.setBigUint64(0, b); return buf.getFloat64(0); }
function toBits(x) { buf.setFloat64(0, x); return buf.getBigUint64(0); }
function hex64(b) { return b.toString(16).padStart(16, '0'); }

// --- number to string ---
// The machine's own form differs from ECMAScript in three places, modelled
// here apart from the engine's code:
//  - above one, a scientific mantissa keeps 15 significant digits (cut);
//  - 2^1022 and 2^1023 read "1e+308";
//  - subnormals get the shortest digits that identify them when their
//    significand is taken at 53 bits.
// The powers of ten it divides by, each made once: making them took most of
// the script's time.
const pow10 = [];
function p10(q) {
  const i = Number(q);
  if (pow10[i] === undefined) pow10[i] = 10n ** q;
  return pow10[i];
}
function subnormalDigits(x) {
  // x = f * 2^-1074; normalise f to 53 bits.
  let f = toBits(x) & ((1n << 52n) - 1n);
  let k = 1074n;
  while (f < (1n << 52n)) { f <<= 1n; k += 1n; }
  // x = f / 2^k; a decimal n/10^q identifies x when |n/10^q - f/2^k| <= 2^-(k+1)
  // (the normalised significand is even, so a tie reads back), or half that
  // below x when f is a power of two.
  const two_k1 = 1n << (k + 1n);
  const den = 1n << k;
  for (let p = 1; p <= 17; p++) {
    // choose q with 10^(p-1) <= x*10^q < 10^p
    let q = 0n;
    const lo = 10n ** BigInt(p - 1), hi = 10n ** BigInt(p);
    // x < 2^-1022 ~ 2.2e-308, so q is at least 307 + p
    q = BigInt(300 + p);
    while ((f * p10(q)) / den >= hi) q -= 1n;
    while ((f * p10(q)) / den < lo) q += 1n;
    const num = f * p10(q);
    let n = num / den;
    const rem = num - n * den;
    if (2n * rem > den || (2n * rem === den && (n & 1n))) n += 1n;
    const err = n * two_k1 - 2n * f * p10(q);
    const abs = err < 0n ? -err : err;
    // Below a power of two the gap to the next lower value is half as wide.
    const below = err < 0n && f === (1n << 52n);
    if ((below ? 2n * abs : abs) <= p10(q) || p === 17) {
      let digits = n.toString();
      let exp = digits.length - 1 - Number(q);
      digits = digits.replace(/0+$/, '') || '0';
      const m = digits.length > 1 ? digits[0] + '.' + digits.slice(1) : digits;
      return m + 'e' + (exp < 0 ? '-' : '+') + Math.abs(exp);
    }
  }
}
function model(x) {
  const a = Math.abs(x), sign = x < 0 ? '-' : '';
  if (a === 2 ** 1022 || a === 2 ** 1023) return sign + '1e+308';
  if (a > 0 && a < 2 ** -1022) return sign + subnormalDigits(a);
  const t = String(x);
  const m = /^(-?)(\d(?:\.\d+)?)e\+(\d+)$/.exec(t);
  if (m && m[2].length > 16) return m[1] + m[2].slice(0, 16) + 'e+' + m[3];
  return t;
}
{
  const xs = [0, -0, NaN, Infinity, -Infinity, 1, -1, 0.1, 0.2, 0.1 + 0.2, 1e21, 1e20, 1e-6, 1e-7,
    -1.5e-7, 1.2345678901234567e-7, 2 ** 1022, 2 ** 1023, -(2 ** 1023), Number.MAX_VALUE,
    Number.MIN_VALUE, 2 ** -1022, 2 ** -1023, 2 ** -1022 - 2 ** -1074, 123456789012345680000,
    999999999999999900000, 1e21 - 65536, 5e-324 * 3, 2 ** 53, 2 ** 53 + 2, 4.35, 0.000001, 0.0000015,
    1.7976931348623155e308, 1e308, 1.5e300, 123e-20, 2 ** 31, -(2 ** 31), 2 ** 32];
  for (let i = 0; i < 10; i++) xs.push(fromBits(BigInt(i)), fromBits((1n << 63n) | BigInt(i)));
  while (xs.length < 100000) {
    const kind = rnd(4);
    if (kind <= 1) {
      xs.push(fromBits(next64()));
    } else if (kind === 2) {
      // plain-decimal range and its borders
      const e = rnd(30) - 8;
      xs.push((rnd(2) ? -1 : 1) * Number('0.' + String(next64()).slice(0, 1 + rnd(17)) + 'e' + e));
    } else {
      xs.push(fromBits(next64() & ((1n << 52n) - 1n | (rnd(2) ? 0n : 1n << 63n))));
    }
  }
  const lines = xs.map((x) => hex64(toBits(x)) + ' ' + String(x) + ' ' + model(x));
  fs.writeFileSync(path.join(out, 'number_to_string.txt'), lines.join('\n') + '\n');
}

// --- string to number ---
// Generated where the two grammars agree: white space both know, at most 15
// digits with a decimal scale within 22, longer digit strings with a scale of
// 0 to 21, unsigned hex of at most 13 digits, the infinities, and junk.
{
  const spaces = [9, 10, 11, 12, 13, 32, 0x2000, 0x2005, 0x200A, 0x2028, 0x2029, 0x205F, 0x3000];
  const ws = () => { let t = ''; const n = rnd(3) === 0 ? rnd(3) : 0; for (let i = 0; i < n; i++) t += String.fromCharCode(spaces[rnd(spaces.length)]); return t; };
  const digits = (n) => { let t = ''; for (let i = 0; i < n; i++) t += String.fromCharCode(48 + rnd(10)); return t; };
  const sign = () => ['', '', '+', '-'][rnd(4)];
  function decimal(maxDigits, minScale, maxScale) {
    const d = 1 + rnd(maxDigits);
    const d1 = rnd(d + 1), d2 = d - d1;
    const dot = d2 > 0 || rnd(4) === 0;
    const scale = minScale + rnd(maxScale - minScale + 1);  // scale = E - F
    let text = digits(d1) + (dot ? '.' : '') + digits(d2);
    const E = scale + d2;
    if (E !== 0 || rnd(3) === 0) {
      const es = E < 0 ? '-' : ['', '+'][rnd(2)];
      text += (rnd(2) ? 'e' : 'E') + es + '0'.repeat(rnd(2)) + Math.abs(E);
    }
    return sign() + text;
  }
  const junk = ['', '.', '+', '-', 'abc', '12px', '1.2.3', '--1', '1e5x', '0x', '0xg', '+-1', 'x1',
    '1 2', 'Infinity', '-Infinity', '+Infinity', 'infinity', 'NaN', '0x1A', '0XfF', '1e1000', '-1e1000',
    '1e-1000', '0e400', '-0e400', '00012', '5.', '.5', '-.5e1', 'e5', '1_000', '١'];
  const strs = [];
  for (const j of junk) strs.push(j);
  while (strs.length < 50000) {
    const k = rnd(10);
    let t;
    if (k < 5) t = decimal(15, -22, 22);
    else if (k < 7) t = decimal(40, 0, 21);
    else if (k === 7) t = '0' + (rnd(2) ? 'x' : 'X') + next64().toString(16).slice(0, 1 + rnd(13)).toUpperCase().split('').map((c) => (rnd(2) ? c.toLowerCase() : c)).join('');
    else if (k === 8) t = decimal(15, -22, 22) + ['x', '.', '+', '..5', ' 1', 'a'][rnd(6)];
    else t = sign() + ['Infinity', 'Infinity', '0', '.', 'e'][rnd(5)];
    strs.push(ws() + t + ws());
  }
  const lines = strs.map((s) => {
    let h = '';
    for (let i = 0; i < s.length; i++) h += s.charCodeAt(i).toString(16).padStart(4, '0');
    return (h || '-') + ' ' + hex64(toBits(Number(s)));
  });
  fs.writeFileSync(path.join(out, 'string_to_number.txt'), lines.join('\n') + '\n');
}

// --- equality and order ---
{
  const vals = [undefined, null, true, false, 0, -0, NaN, 1, '1', '', '10', '9'];
  const lines = [];
  for (let i = 0; i < vals.length; i++)
    for (let j = 0; j < vals.length; j++) {
      const a = vals[i], b = vals[j];
      lines.push([i, j, +(a == b), +(a === b), +(a < b), +(a >= b)].join(' '));
    }
  fs.writeFileSync(path.join(out, 'compare.txt'), lines.join('\n') + '\n');
}
