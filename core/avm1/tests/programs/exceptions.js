function check(v) { if (v > 2) throw "too big: " + v; return v * 2; }
function run(v) {
  try { console.log(check(v)); }
  catch (e) { console.log("caught " + e); throw "again"; }
  finally { console.log("finally " + v); }
}
for (var i = 1; i < 5; i++) { try { run(i); } catch (e2) { console.log("outer " + e2); } }
