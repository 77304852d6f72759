'use strict';
// Ends an Engine.IO connection the way a server that dies or a network that changes does: no Engine.IO close
// packet and no WebSocket close frame reach the client, which sees its connection lost. The server forgets
// the engine at once.

function cutEngine(engine) {
  const transport = engine.transport;
  if (transport.name === 'websocket') {
    transport.socket.terminate();
    return;
  }
  // Long-polling: the requests the client has open end without an answer; without an open poll the engine is
  // dropped silently and the client's next poll finds it gone.
  for (const req of [transport.req, transport.dataReq]) {
    if (req && req.socket) req.socket.destroy();
  }
  if (!transport.req) engine.close(true);
}

module.exports = { cutEngine };
