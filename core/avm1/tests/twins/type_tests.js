// typeof, instanceof, the two equalities and primitive strings' methods,
// each from one site in a loop, so that later passes take the decoded
// path's answers, with what those answers depend on changed between
// passes: an object's __proto__ moved away and back, a constructor's
// prototype replaced, String.prototype's methods replaced and put back.
function show(s) { trace(s); }
function Point(x) { this.x = x; }
function Other() {}
var p = new Point(3);
var q = new Point(4);
var items = [1, "two", p, {x: 4}, true, undefined, function () {}, "1", 0, q, "x"];
var line = "";
for (var pass = 0; pass < 6; pass++) {
    if (pass == 2) p.__proto__ = Other.prototype;
    if (pass == 3) Point.prototype = Other.prototype;
    if (pass == 4) p.__proto__ = q.__proto__;
    for (var i = 0; i < items.length; i++) {
        var v = items[i];
        line = line + (v instanceof Point) + (v instanceof Other) + (v instanceof Object) + ",";
        if (typeof v == "number") line = line + "n";
        if (typeof v === "string") line = line + "s";
        if (typeof v != "object") line = line + "o";
        if (v === 1) line = line + "a";
        if (v == 1) line = line + "b";
        if (v == "two") line = line + "c";
        if (v === "1") line = line + "d";
        if (v == null) line = line + "e";
        if (v === undefined) line = line + "f";
        if (v == true) line = line + "g";
        if (v === p) line = line + "i";
        if (v == items[(i + pass) % items.length]) line = line + "j";
    }
    line = line + "/";
}
show(line);

var charAt = String.prototype.charAt;
var indexOf = String.prototype.indexOf;
var t = "The quick brown fox";
line = "";
for (var i = 0; i < 8; i++) {
    if (i == 2) String.prototype.charAt = function (k) { return "<" + k + ">"; };
    if (i == 3) String.prototype.indexOf = String.prototype.lastIndexOf;
    if (i == 4) String.prototype.charAt = charAt;
    if (i == 5) String.prototype.indexOf = indexOf;
    line = line + t.charAt(i) + t.charCodeAt(i) + t.indexOf("o", i) + t.substr(i, 3) + t.substring(i, 2) +
        t.toUpperCase() + t.toLowerCase().charAt(i + 1) + t.lastIndexOf("o") + ",";
}
show(line);
