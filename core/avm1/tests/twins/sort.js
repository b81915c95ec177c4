// sort and sortOn on distinct keys, against node's sort with the same
// comparison.
function cmp(a, b) { return a < b ? -1 : a > b ? 1 : 0; }
function show(a) { trace(a.join(",")); }
var nums = [31, 4, 159, 26, 5, 35, 8, 97, 93, 2, 384, 62, 643, 383, 27, 950, 288, 41, 971, 69];
show(nums.slice(0).sort());
show(nums.slice(0).sort(Array.NUMERIC));
show(nums.slice(0).sort(function (a, b) { return a - b; }));
show(nums.slice(0).sort(function (a, b) { return b - a; }));
show(nums.slice(0).sort(Array.NUMERIC | Array.DESCENDING));
show(nums.slice(0).sort(Array.DESCENDING));
var words = ["pear", "Apple", "fig", "banana", "Cherry", "date", "Elder", "grape", "kiwi", "Lemon", "mango"];
show(words.slice(0).sort());
show(words.slice(0).sort(Array.CASEINSENSITIVE));
show(words.slice(0).sort(Array.CASEINSENSITIVE | Array.DESCENDING));
show(words.slice(0).sort(function (a, b) { return cmp(a.length * 100 + a.charCodeAt(0), b.length * 100 + b.charCodeAt(0)); }));
var recs = [];
for (var i = 0; i < 12; i++) recs.push({ k: (i * 7) % 12, w: "w" + ((i * 5) % 12), g: i % 3, id: i });
function ids(a) { var s = []; for (var j = 0; j < a.length; j++) s.push(a[j].id); trace(s.join(",")); }
ids(recs.slice(0).sortOn("k"));
ids(recs.slice(0).sortOn("k", Array.NUMERIC));
ids(recs.slice(0).sortOn("k", Array.NUMERIC | Array.DESCENDING));
ids(recs.slice(0).sortOn("w"));
ids(recs.slice(0).sortOn(["g", "k"], [Array.NUMERIC, Array.NUMERIC | Array.DESCENDING]));
ids(recs.slice(0).sortOn(["g", "w"]));
show([3, 1, 2].sortOn("k"));
// Many words of mixed lengths, shared prefixes and a few wide ones.
var seed = 7;
var letters = "abcé\u0430";
var many = [];
for (var i = 0; i < 1500; i++) {
  var w = "";
  seed = (seed * 16807) % 2147483647;
  var len = seed % 5;
  for (var j = 0; j < len; j++) { seed = (seed * 16807) % 2147483647; w += letters.charAt(seed % 5); }
  many.push(w);
}
many.sort();
var sorted = true;
for (var i = 1; i < many.length; i++) if (many[i - 1] > many[i]) sorted = false;
trace(sorted + " " + many[0].length + " " + many[700] + " " + many[1499] + " " + many.slice(500, 505).join(","));
