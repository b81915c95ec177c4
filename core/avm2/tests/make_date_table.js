// Writes date_table.inc: Date.UTC results and UTC break-downs computed by
// node, for the date arithmetic tests. Run: node make_date_table.js > date_table.inc
const utc = [
  [2000, 0, 1, 0, 0, 0, 0], [99, 0, 1, 0, 0, 0, 0], [100, 0, 1, 0, 0, 0, 0], [2000, 12, 1, 0, 0, 0, 0],
  [2000, 0, 0, 0, 0, 0, 0], [2000, 0, 1, 25, 0, 0, 0], [2000, 0, 1, 0, 0, 0, 1.9], [1970, 0, 1, 0, 0, 0, -1],
  [2000, -1, 31, 0, 0, 0, 0], [2012, 1, 29, 0, 0, 0, 0], [1900, 1, 29, 0, 0, 0, 0], [2001, 1, 29, 0, 0, 0, 0],
  [2000, 0, 1, 0, -1, 0, 0], [1969, 11, 31, 23, 59, 59, 999], [2038, 0, 19, 3, 14, 7, 0], [1600, 1, 29, 12, 0, 0, 0],
  [2000, 25, -40, 100, -7000, 123456, -98765],
  [1999, 0, 1, 0, 0, 0, 1e12], [2024, 1, 29, 24, 60, 60, 1000], [1, 0, 1, 0, 0, 0, 0],
];
const times = [0, -1, 1, 86399999, 86400000, -86400000, 946684800000, 946771200000, 951782400000, -62198755200000,
  8.2e15, -8.2e15, 1700000000123, -2208988800001, 253402300799999, -62167219200000];
const out = [];
out.push('// Made by make_date_table.js with node ' + process.version + '; do not edit.');
out.push('struct UtcCase { double c[7]; double expected; };');
out.push('inline const UtcCase kUtcCases[] = {');
for (const c of utc) {
  const v = Date.UTC(...c);
  out.push(`    {{${c.join(', ')}}, ${Number.isNaN(v) ? 'std::nan("")' : v.toFixed(0) + '.0'}},`);
}
out.push('};');
out.push('struct BreakDownCase { double t; int64_t year; uint32_t month, day, hour, minute, second, ms, weekday; };');
out.push('inline const BreakDownCase kBreakDownCases[] = {');
for (const t of times) {
  const d = new Date(t);
  out.push(`    {${t.toFixed(0)}.0, ${d.getUTCFullYear()}, ${d.getUTCMonth()}, ${d.getUTCDate()}, ${d.getUTCHours()}, ` +
    `${d.getUTCMinutes()}, ${d.getUTCSeconds()}, ${d.getUTCMilliseconds()}, ${d.getUTCDay()}},`);
}
out.push('};');
console.log(out.join('\n'));
