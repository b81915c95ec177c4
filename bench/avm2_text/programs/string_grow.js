// The same appends as BenchStringGrow.hx; prints "which length seconds".
const which = process.argv[2];
const n = 120000000;
const chunk = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ_-";
const t0 = process.hrtime.bigint();
let s = "";
let i = 0;
if (which === "buf") {
    while (i < n) { s += chunk; s += String(i); i += chunk.length + String(i).length; }
} else {
    while (i < n) { s += chunk; i += chunk.length; }
}
const code = s.charCodeAt(s.length - 1);
console.log(which + " " + s.length + "/" + code + " " + (Number(process.hrtime.bigint() - t0) / 1e9).toFixed(4));
