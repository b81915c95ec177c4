// Writes the cases where node's conversions and AVM1's agree: integers of
// up to 15 digits to text, and parseInt of short digit strings in every
// radix (no "0" or "0x" prefix, whose AVM1 rules differ). Seeded, so the
// files are the same on every run.
const fs = require('fs');
const path = require('path');
const out = process.argv[2];
fs.mkdirSync(out, {recursive: true});

let state = 0x2545F491;
function next() {
  state ^= state << 13; state >>>= 0;
  state ^= state >>> 17;
  state ^= state << 5; state >>>= 0;
  return state;
}
function below(n) { return Math.floor((next() / 4294967296) * n); }

const numbers = [];
for (let p = 31; p < 50; p++) numbers.push(2 ** p, -(2 ** p), 2 ** p + 1);
for (let i = 0; i < 400; i++) {
  const digits = 10 + below(6);  // 10..15 digits
  let s = String(1 + below(9));
  for (let d = 1; d < digits; d++) s += String(below(10));
  const n = Number(s);
  numbers.push(next() & 1 ? -n : n);
}
for (let i = 0; i < 200; i++) numbers.push((next() | 0));
fs.writeFileSync(path.join(out, 'number_text.txt'),
  numbers.map(n => `${n}\t${String(n)}`).join('\n') + '\n');

const alphabet = '0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ';
const ints = [];
for (let i = 0; i < 600; i++) {
  const radix = 2 + below(35);
  const len = 1 + below(8);
  let s = '';
  for (let k = 0; k < len; k++) s += alphabet[below(alphabet.length)];
  if (s[0] === '0') s = '1' + s.slice(1);
  const sign = below(3);
  const text = (sign === 1 ? '-' : sign === 2 ? '+' : '') + s;
  ints.push(`${text}\t${radix}\t${parseInt(text, radix)}`);
}
fs.writeFileSync(path.join(out, 'parse_int.txt'), ints.join('\n') + '\n');
