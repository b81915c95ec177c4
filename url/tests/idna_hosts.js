// Writes idna_hosts.tsv beside this file: hosts of https URLs and the host
// name node's URL (the WHATWG parser) gives each, or "FAIL". One line per
// host: the host, a tab, the result. Run: node url/tests/idna_hosts.js
"use strict";
const fs = require("fs");
const path = require("path");

const words = [
  "bücher", "BÜCHER", "Bücher", "faß", "FASS", "münchen", "MÜNCHEN", "straße", "ÄÖÜ", "öbb", "café", "CAFÉ",
  "résumé", "naïve", "coöperate", "español", "españa", "ñandú", "ελληνικά", "ΕΛΛΗΝΙΚΆ", "σίσυφος", "ΣΊΣΥΦΟΣ",
  "ς", "σς", "русский", "РУССКИЙ", "пример", "испытание", "україна", "българия", "中文", "中國", "例子", "测试",
  "日本語", "テスト", "ドメイン名例", "한국어", "실례", "ไทย", "ตัวอย่าง", "हिन्दी", "परीक्षा", "বাংলা", "தமிழ்",
  "ქართული", "հայերեն", "עברית", "בדיקה", "العربية", "مثال", "إختبار", "فارسی", "پاکستان", "ελ", "ǅemal", "ǆ",
  "Ⅻ", "ﬁle", "ﬀ", "㍿", "①②", "ａｂｃ", "ＡＢＣ", "ｗｗｗ", "☃", "💩", "i❤", "⌘", "ß", "ẞ", "İstanbul", "ı",
  "K", "Å", "Ω", "ﾃｽﾄ", "x\u00ADy", "a\u200Bb", "a\u2060b", "a\uFEFFb", "a\u200Cb", "a\u200Db", "क्\u200Dष",
  "क्\u200Cष", "\u0646\u0627\u200C\u0645\u0647", "a\u0301", "\u0301a", "e\u0301", "ḛ", "Ǳ", "ǲ",
  "\uFF21\uFF22", "\u3002", "xn--bcher-kva", "XN--BCHER-KVA", "xn--zca", "xn--", "xn--a", "xn--a-", "xn---",
  "xn--ls8h", "xn--nxasmq6b", "xn--zz", "xn--55qx5d", "xn--mnchen-3ya", "xn--strae-oqa", "xn--abc-",
  "ab--cd", "-lead", "trail-", "a-b", "--", "-", "_under", "a_b", "a*b", "a~b", "a!b", "a$b", "a&b", "a'b",
  "a(b)", "a+b", "a,b", "a;b", "a=b", "a\"b", "a{b}", "a`b", "a%b", "a\u007Fb", "a\u0080b",
  "a\u00A0b", "a\u2028b", "a\u3000b", "a\uFFFDb", "a\uFFFFb", "a\uD83D\uDE00b", "\u05D0a", "a\u05D0",
  "\u05D01", "1\u05D0", "\u0627\u0031", "\u0661\u0031", "\u0627b", "\u200D", "\u200C", "\u00DF\u00DF",
  "\u0130", "\u1E9E", "\u03C2\u03C2", "\u2163", "\u33A1", "\u2474", "\u00BD", "\u00B2", "\u1D2C",
  "a\u0340", "\u0340", "\uA7F8", "\u2F00", "\u3131", "\uFF0E", "\u0663", "\u06F3", "abc\u06F3\u0663",
];
const tlds = ["example", "de", "com", "рф", "中国", "ελ", "test", "ＣＯＭ", "xn--p1ai", "XN--P1AI", "123", "0x10"];
const dots = [".", "\u3002", "\uFF0E", "\uFF61"];

const hosts = new Set();
for (const w of words) hosts.add(w + ".example");
words.forEach((w, i) => {
  hosts.add(w);
  hosts.add("www" + dots[i % dots.length] + w + dots[(i + 1) % dots.length] + tlds[i % tlds.length]);
});
tlds.forEach((t) => hosts.add("bücher." + t));
dots.forEach((d) => {
  hosts.add("bücher" + d + "example");
  hosts.add("a" + d + "b" + d);
  hosts.add(d + "a");
  hosts.add("a" + d + d + "b");
  hosts.add("1" + d + "2" + d + "3" + d + "4");
});
const extra = [
  "%C3%BC.example", "%C3%9F.de", "%FF.example", "%C3.example", "b%C3%BCcher.example", "%E2%98%83",
  "%ef%bc%a1.com", "%41%42.example", "a%2Eb", "%00", "%F0%9F%92%A9.la", "%3Ca%3E", "xn--bcher-kva%2Eexample",
  "x".repeat(63) + ".example", "x".repeat(64) + ".example", "ü".repeat(60) + ".example",
  ("a".repeat(60) + ".").repeat(5) + "com", "0xffffffff", "0x100000000", "1.2.3", "1.2.3.4.5", "１.２.３.４",
  "①.②.③.④", "127.0.0.1", "127.0.0.1.", "0177.1", "4294967295", "4294967296", "09.1", "1.09",
  "example.1", "example.0x1", "ü.1", "a.ü1", "xn--1.example", "xn--bcher-kva.xn--bcher-kva",
  "Ü.Ö.Ä", "EXAMPLE.COM", "ExAmPlE.CoM", "example.com.", "münchen.de.", "\u00E0\u0301.example",
  "\u0061\u0300", "\u00E0", "\u212B", "\u2126", "\u00C5", "\u0041\u030A", "ff\uFB00",
];
extra.forEach((h) => hosts.add(h));

const out = [];
for (const h of hosts) {
  if (/[\t\n\r]/.test(h)) continue;
  let result;
  try {
    result = new URL("https://" + h + "/").hostname;
  } catch (e) {
    result = "FAIL";
  }
  out.push(h + "\t" + result);
}
fs.writeFileSync(path.join(__dirname, "idna_hosts.tsv"), out.join("\n") + "\n");
console.log(out.length + " hosts");
