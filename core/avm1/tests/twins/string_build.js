// Strings built by appends: a text kept by a second variable must not see
// later appends to the first, narrow and wide texts mixed, the empty text,
// integers and other numbers joined at the end, and a long text grown in a
// loop while copies of it are kept along the way.
function show(s) { trace(s); }
var s = "ab";
var t = s;
s = s + "cd";
var u = s;
s = s + 7;
t = t + "XY";
show(s + "|" + t + "|" + u);
var w = String.fromCharCode(1040, 1041);
var mixed = w;
mixed = mixed + "n" + 5;
var narrow = "n";
narrow = narrow + w;
show(mixed + "|" + narrow + "|" + w + "|" + mixed.length + "|" + narrow.length);
var e = "";
var joined = e + 12;
show(joined + "|" + (e + "") + "|" + e.length + "|" + joined.length);
var nums = "";
var list = [0, 9, 10, -1, -10, 40000, 2147483647, -2147483648, 2147483648, -2147483649, 0.5, -12.25, 1e21];
for (var i = 0; i < list.length; i++) nums = nums + "," + list[i];
show(nums);
var ks = "k";
var k = ks + 3;
ks = ks + 4;
show(k + "|" + ks);
var big = "";
var kept = "";
for (var i = 0; i < 3000; i++) {
    big = big + i;
    if (i == 1500) kept = big;
}
show(big.length + "|" + kept.length + "|" + big.substr(0, 12) + "|" + kept.substr(kept.length - 8) + "|" + big.substr(big.length - 8));
var other = kept + "!";
kept = kept + "?";
show(other.substr(other.length - 5) + "|" + kept.substr(kept.length - 5));
