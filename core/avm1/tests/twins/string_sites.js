// Methods and lengths of primitive strings from one call site each in a
// loop, so that later passes take the kept answers, while a method is
// replaced in String.prototype by a function and by another method, then
// put back, and the global String is replaced and put back.
function show(s) { trace(s); }
var charAt = String.prototype.charAt;
var line = "";
for (var i = 0; i < 8; i++) {
    if (i == 2) String.prototype.charAt = function (k) { return "mine" + k; };
    if (i == 4) String.prototype.charAt = String.prototype.substr;
    if (i == 5) String.prototype.charAt = charAt;
    line = line + "abcdefgh".charAt(i) + "abcdefgh".indexOf("d") + "abc".length + ",";
}
show(line);
var saved = String;
line = "";
for (var i = 0; i < 6; i++) {
    if (i == 2) String = function (v) { return "other"; };
    if (i == 4) String = saved;
    line = line + "xyz".substring(1, i) + "xyz".length + ",";
}
show(line);
