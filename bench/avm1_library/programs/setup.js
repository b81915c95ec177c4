// The data of every case, made the same way on both sides: 10^5 random
// integers, 2x10^4 random words, and a text of 1 MB of those words.
var seed = 12345;
function rnd(n) { seed = (seed * 16807) % 2147483647; return seed % n; }
var nums = [];
for (var i = 0; i < 100000; i++) nums.push(rnd(1000000000));
var letters = "abcdefghijklmnopqrstuvwxyz";
var words = [];
for (var i = 0; i < 20000; i++) {
  var w = "";
  var len = 3 + rnd(8);
  for (var j = 0; j < len; j++) w += letters.charAt(rnd(26));
  words.push(w);
}
var textWords = [];
var size = 0;
while (size < 1048576) {
  var t = words[rnd(20000)];
  textWords.push(t);
  size += t.length + 1;
}
var text = textWords.join(" ");
