'use strict';
// Yardstick for socketio_bench: the npm socket.io-client over WebSocket against the same peer.
//   node socketio_yardstick.js <url> <round trips> <binary events> <binary size>
// Prints two lines: "npm socket.io-client: <n> round trips/s" and "... MB/s binary".
const { io } = require('socket.io-client');

const [url, roundTrips, binaryEvents, binarySize] = process.argv.slice(2);
const socket = io(url, { transports: ['websocket'], forceNew: true, reconnection: false });

function ack(event, ...args) {
  return new Promise((resolve) => socket.emit(event, ...args, resolve));
}

socket.on('connect', async () => {
  let start = process.hrtime.bigint();
  for (let i = 0; i < Number(roundTrips); i++) await ack('bench-ack');
  let seconds = Number(process.hrtime.bigint() - start) / 1e9;
  console.log(`npm socket.io-client: ${(Number(roundTrips) / seconds).toFixed(0)} round trips/s`);

  const payload = Buffer.alloc(Number(binarySize), 7);
  start = process.hrtime.bigint();
  for (let i = 0; i < Number(binaryEvents) - 1; i++) socket.emit('bench-bin', payload);
  await ack('bench-bin', payload);  // the last one waits: the server has then taken them all
  seconds = Number(process.hrtime.bigint() - start) / 1e9;
  const megabytes = (Number(binaryEvents) * Number(binarySize)) / 1e6;
  console.log(`npm socket.io-client: ${(megabytes / seconds).toFixed(1)} MB/s binary`);
  socket.close();
  process.exit(0);
});
socket.on('connect_error', (e) => {
  console.log(`npm socket.io-client: connect error ${e.message}`);
  process.exit(1);
});
