// The far end of an XMLSocket for xml_socket_node_test.cpp. Listens on a free
// port of the loopback and prints "PID PORT CLOSED" (CLOSED: a port it opened
// and shut again, so nothing listens there). It serves one connection, keeps
// every byte received in the file named by its argument, and answers the
// zero-ended commands the movie sends:
//   "split"  three messages, the last cut: "<a/>", "<b>x</b>", "<c>sp"
//   "more"   the rest of the cut message: "lit</c>"
//   "bye"    closes the connection from this side
//   "flood"  1 GiB of "a" without a zero byte, as fast as the peer reads
const net = require('net');
const fs = require('fs');

const record = process.argv[2];
fs.writeFileSync(record, Buffer.alloc(0));

function flood(sock) {
    const chunk = Buffer.alloc(1 << 20, 'a');
    let left = 1024;
    let stopped = false;
    sock.on('close', () => { stopped = true; });
    const pump = () => {
        while (!stopped && left > 0) {
            left--;
            if (!sock.write(chunk)) {
                sock.once('drain', pump);
                return;
            }
        }
        if (!stopped) sock.end();
    };
    pump();
}

const server = net.createServer((sock) => {
    server.close();
    let pending = Buffer.alloc(0);
    sock.on('error', () => {});
    sock.on('data', (data) => {
        fs.appendFileSync(record, data);
        pending = Buffer.concat([pending, data]);
        for (let end = pending.indexOf(0); end >= 0; end = pending.indexOf(0)) {
            const command = pending.subarray(0, end).toString('utf8');
            pending = pending.subarray(end + 1);
            if (command === 'split') sock.write('<a/>\0<b>x</b>\0<c>sp');
            else if (command === 'more') sock.write('lit</c>\0');
            else if (command === 'bye') sock.end();
            else if (command === 'flood') flood(sock);
        }
    });
});

const shut = net.createServer();
shut.listen(0, '127.0.0.1', () => {
    const closed = shut.address().port;
    shut.close(() => {
        server.listen(0, '127.0.0.1', () => {
            process.stdout.write(process.pid + ' ' + server.address().port + ' ' + closed + '\n');
        });
    });
});
