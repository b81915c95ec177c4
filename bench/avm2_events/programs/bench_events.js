// 100,000 dispatches of new Event("x") to two listeners on one EventTarget;
// prints "events hits seconds".
const d = new EventTarget();
let hits = 0;
d.addEventListener("x", () => hits++);
d.addEventListener("x", () => hits++);
const t0 = process.hrtime.bigint();
for (let i = 0; i < 100000; i++) d.dispatchEvent(new Event("x"));
const t1 = process.hrtime.bigint();
console.log("events " + hits + " " + (Number(t1 - t0) / 1e9).toFixed(4));
