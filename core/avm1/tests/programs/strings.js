// strings: joining, lengths, pieces, comparisons, character codes and
// conversions between strings and numbers
function trace(s) { console.log(String(s)); }
var s = "Hello, " + "world";
trace(s);
trace(s.length);
trace(s.substr(7, 5));
trace(s.substr(0, 5) == "Hello");
trace("apple" < "banana");
trace("10" < "9");
trace("10" == 10);
trace("abc".charCodeAt(0));
trace(String.fromCharCode(72) + String.fromCharCode(105));
trace(1 + 2 + "3");
trace("1" + 2 + 3);
trace("5" * "4");
trace("x" + (1 + 2));
trace(String(12345678));
trace(0 - "7");
var built = "";
for (var i = 0; i < 5; i++) built = built + i;
trace(built);
trace(typeof ("a" + 1));
trace("Z" < "a");
