// The anchor: net.Socket reading the same server, each chunk copied into one
// Buffer from its start (as readBytes copies into its ByteArray). Prints
// "node BYTES EVENTS SECONDS" once the server closes.
const net = require("net");
const port = Number(process.argv[2]);
const into = Buffer.alloc(1 << 20);
let total = 0;
let events = 0;
const t0 = process.hrtime.bigint();
const s = net.connect(port, "127.0.0.1");
s.on("data", (chunk) => {
    events++;
    total += chunk.length;
    const big = chunk.length > into.length ? Buffer.alloc(chunk.length) : into;
    chunk.copy(big, 0);
});
s.on("end", () => {
    const t1 = process.hrtime.bigint();
    console.log(`node ${total} ${events} ${Number(t1 - t0) / 1e9}`);
    s.destroy();
});
