function f(x) { try { if (x) return "try"; } finally { console.log("cleanup " + x); } return "after"; }
function g() { try { return "try"; } finally { return "finally"; } }
function h() { try { throw "x"; } catch (e) { return "catch " + e; } finally { console.log("h finally"); } }
console.log(f(true));
console.log(f(false));
console.log(g());
console.log(h());
