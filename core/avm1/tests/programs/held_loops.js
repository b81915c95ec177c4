// loops made only of statements on numbers (condition, body, step, the
// Jump back), which run as one while their lookups hold: on the timeline
// by pooled and literal names, in a function's locals and in its
// registers, over values at the 32-bit edges, doubles, a NaN bound, a
// count down, and a loop of 5,000 turns past many readings of the clock
function trace(s) { console.log(String(s)); }
var i, s;
for (i = -20, s = 0; i < 5000; i = i + (1)) s = s + (i % (7));
trace("mod7_pool " + s);
for (i = -10, s = 0; i < 50; i = i + (1)) s = s + (i % (-3));
trace("modneg_pool " + s);
for (i = 2147483600, s = 0; i < 2147483700; i = i + (1)) s = s + (i & (255));
trace("and_pool " + s);
for (i = -50, s = 0; i < 50; i = i + (1)) s = s + (i ^ (85));
trace("xor_pool " + s);
for (i = -50, s = 0; i < 50; i = i + (1)) s = s + (i | (3));
trace("or_pool " + s);
for (i = -40, s = 0; i < 40; i = i + (1)) s = s + (i << (29));
trace("shl_pool " + s);
for (i = -4294967300, s = 0; i < -4294967200; i = i + (1)) s = s + (i >> (2));
trace("shr_pool " + s);
for (i = -3, s = 0; i < 40; i = i + (0.5)) s = s + (i % (1.5));
trace("half_pool " + s);
for (i = 0, s = 0; i < NaN; i = i + (1)) s = s + (i % (7));
trace("nan_pool " + s);
for (i = 30, s = 0; i > -30; i = i + (-1)) s = s + (i % (4));
trace("down_pool " + s);
for (i = -20, s = 0; i < 5000; i = i + (1)) s = s + (i % (7));
trace("mod7_literal " + s);
for (i = -10, s = 0; i < 50; i = i + (1)) s = s + (i % (-3));
trace("modneg_literal " + s);
for (i = 2147483600, s = 0; i < 2147483700; i = i + (1)) s = s + (i & (255));
trace("and_literal " + s);
for (i = -50, s = 0; i < 50; i = i + (1)) s = s + (i ^ (85));
trace("xor_literal " + s);
for (i = -50, s = 0; i < 50; i = i + (1)) s = s + (i | (3));
trace("or_literal " + s);
for (i = -40, s = 0; i < 40; i = i + (1)) s = s + (i << (29));
trace("shl_literal " + s);
for (i = -4294967300, s = 0; i < -4294967200; i = i + (1)) s = s + (i >> (2));
trace("shr_literal " + s);
for (i = -3, s = 0; i < 40; i = i + (0.5)) s = s + (i % (1.5));
trace("half_literal " + s);
for (i = 0, s = 0; i < NaN; i = i + (1)) s = s + (i % (7));
trace("nan_literal " + s);
for (i = 30, s = 0; i > -30; i = i + (-1)) s = s + (i % (4));
trace("down_literal " + s);
function mod7_locals() { var i, s; for (i = -20, s = 0; i < 5000; i = i + (1)) s = s + (i % (7)); return s; }
trace("mod7_locals " + mod7_locals());
function modneg_locals() { var i, s; for (i = -10, s = 0; i < 50; i = i + (1)) s = s + (i % (-3)); return s; }
trace("modneg_locals " + modneg_locals());
function and_locals() { var i, s; for (i = 2147483600, s = 0; i < 2147483700; i = i + (1)) s = s + (i & (255)); return s; }
trace("and_locals " + and_locals());
function xor_locals() { var i, s; for (i = -50, s = 0; i < 50; i = i + (1)) s = s + (i ^ (85)); return s; }
trace("xor_locals " + xor_locals());
function or_locals() { var i, s; for (i = -50, s = 0; i < 50; i = i + (1)) s = s + (i | (3)); return s; }
trace("or_locals " + or_locals());
function shl_locals() { var i, s; for (i = -40, s = 0; i < 40; i = i + (1)) s = s + (i << (29)); return s; }
trace("shl_locals " + shl_locals());
function shr_locals() { var i, s; for (i = -4294967300, s = 0; i < -4294967200; i = i + (1)) s = s + (i >> (2)); return s; }
trace("shr_locals " + shr_locals());
function half_locals() { var i, s; for (i = -3, s = 0; i < 40; i = i + (0.5)) s = s + (i % (1.5)); return s; }
trace("half_locals " + half_locals());
function nan_locals() { var i, s; for (i = 0, s = 0; i < NaN; i = i + (1)) s = s + (i % (7)); return s; }
trace("nan_locals " + nan_locals());
function down_locals() { var i, s; for (i = 30, s = 0; i > -30; i = i + (-1)) s = s + (i % (4)); return s; }
trace("down_locals " + down_locals());
function mod7_regs() { var i, s; for (i = -20, s = 0; i < 5000; i = i + (1)) s = s + (i % (7)); return s; }
trace("mod7_regs " + mod7_regs());
function modneg_regs() { var i, s; for (i = -10, s = 0; i < 50; i = i + (1)) s = s + (i % (-3)); return s; }
trace("modneg_regs " + modneg_regs());
function and_regs() { var i, s; for (i = 2147483600, s = 0; i < 2147483700; i = i + (1)) s = s + (i & (255)); return s; }
trace("and_regs " + and_regs());
function xor_regs() { var i, s; for (i = -50, s = 0; i < 50; i = i + (1)) s = s + (i ^ (85)); return s; }
trace("xor_regs " + xor_regs());
function or_regs() { var i, s; for (i = -50, s = 0; i < 50; i = i + (1)) s = s + (i | (3)); return s; }
trace("or_regs " + or_regs());
function shl_regs() { var i, s; for (i = -40, s = 0; i < 40; i = i + (1)) s = s + (i << (29)); return s; }
trace("shl_regs " + shl_regs());
function shr_regs() { var i, s; for (i = -4294967300, s = 0; i < -4294967200; i = i + (1)) s = s + (i >> (2)); return s; }
trace("shr_regs " + shr_regs());
function half_regs() { var i, s; for (i = -3, s = 0; i < 40; i = i + (0.5)) s = s + (i % (1.5)); return s; }
trace("half_regs " + half_regs());
function nan_regs() { var i, s; for (i = 0, s = 0; i < NaN; i = i + (1)) s = s + (i % (7)); return s; }
trace("nan_regs " + nan_regs());
function down_regs() { var i, s; for (i = 30, s = 0; i > -30; i = i + (-1)) s = s + (i % (4)); return s; }
trace("down_regs " + down_regs());
