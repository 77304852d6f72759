'use strict';
// Yardstick for socketio_bench: the npm socket.io-client over WebSocket against the same peer, one run.
//   node socketio_yardstick.js <url> <round trips> <binary bytes per size> <size> [<size> ...]
// Prints one line per figure, read by socketio_bench:
//   "ack <round trips/s> <median latency us> <p99 latency us>" and "bin <size> <MB/s> <CPU us per MB>".
const { io } = require('socket.io-client');

const [url, roundTrips, bytesPerSize, ...sizes] = process.argv.slice(2);
const socket = io(url, { transports: ['websocket'], forceNew: true, reconnection: false });

function ack(event, ...args) {
  return new Promise((resolve) => socket.emit(event, ...args, resolve));
}

function percentile(sorted, fraction) {
  return sorted[Math.min(sorted.length - 1, Math.floor(fraction * sorted.length))];
}

socket.on('connect', async () => {
  for (let i = 0; i < 200; i++) await ack('bench-ack');  // warm-up
  const latencies = [];
  let start = process.hrtime.bigint();
  for (let i = 0; i < Number(roundTrips); i++) {
    const sent = process.hrtime.bigint();
    await ack('bench-ack');
    latencies.push(Number(process.hrtime.bigint() - sent) / 1e3);
  }
  let seconds = Number(process.hrtime.bigint() - start) / 1e9;
  latencies.sort((a, b) => a - b);
  console.log(`ack ${Number(roundTrips) / seconds} ${percentile(latencies, 0.5)} ${percentile(latencies, 0.99)}`);

  for (const size of sizes.map(Number)) {
    const payload = Buffer.alloc(size, 7);
    const events = Math.max(2, Math.floor(Number(bytesPerSize) / size));
    await ack('bench-bin', payload);  // warm-up
    start = process.hrtime.bigint();
    const cpu = process.cpuUsage();
    for (let i = 0; i < events - 1; i++) socket.emit('bench-bin', payload);
    await ack('bench-bin', payload);  // the last one waits: the server has then taken them all
    seconds = Number(process.hrtime.bigint() - start) / 1e9;
    const used = process.cpuUsage(cpu);
    const megabytes = (events * size) / 1e6;
    console.log(`bin ${size} ${megabytes / seconds} ${(used.user + used.system) / megabytes}`);
  }
  socket.close();
  process.exit(0);
});
socket.on('connect_error', (e) => {
  console.log(`connect error ${e.message}`);
  process.exit(1);
});
