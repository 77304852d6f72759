'use strict';
// Test peer for the Socket.IO client: the reference Socket.IO server with scripted behaviours, plus an HTTP proxy
// that demands Basic credentials. Started by the integration tests on loopback ports:
//
//   node peer.js [--port N] [--proxy-port N] [--ping-interval MS] [--ping-timeout MS] [--tls-dir DIR]
//                [--tls-port N] [--proxy-password TEXT] [options of the route modules]
//
// Port 0 (the default) picks a free port. With --tls-dir (holding server.pem and server-key.pem) a third server
// speaks Socket.IO over TLS and asks for an optional client certificate. When all servers listen, one JSON line
// goes to standard output:
//   {"port": <socket.io port>, "proxyPort": <proxy port>, "tlsPort": <TLS port or 0>,
//    "ntlmProxyPort": <port of the proxy that asks for NTLM (ntlm_proxy.js)>}
// The peer ends on SIGTERM or when its standard input closes, so a crashed test leaves nothing behind.

const fs = require('fs');
const http = require('http');
const https = require('https');
const net = require('net');
const path = require('path');
const { Server } = require('socket.io');
const { cutEngine } = require('./cut_engine');
// Route sets kept in files of their own; each exports handle(req, res, {tls}) -> true when it answered.
const sessionRoutes = require('./routes/session');
const agentSocketRoutes = require('./routes/agent_socket');
const technician = require('./routes/technician');
const routeModules = [
  technician,
  agentSocketRoutes,
  require('./update_routes'),
  require('./routes/agent_backend'),
  require('./routes/backend'),
  require('./routes/pac'),
  require('./routes/files'),
  sessionRoutes,
];

function textOption(name, fallback) {
  const index = process.argv.indexOf(name);
  return index >= 0 && index + 1 < process.argv.length ? process.argv[index + 1] : fallback;
}

function option(name, fallback) {
  return Number(textOption(name, fallback));
}

const port = option('--port', 0);
const proxyPort = option('--proxy-port', 0);
const pingInterval = option('--ping-interval', 25000);
const pingTimeout = option('--ping-timeout', 20000);
const tlsDir = textOption('--tls-dir', '');
const tlsPort = option('--tls-port', 0);

const PROXY_USER = 'proxyuser';
// The demo gives a password of its own, so its log checks look for a value nothing else contains.
const PROXY_PASSWORD = textOption('--proxy-password', 'proxypass');

// ---- Socket.IO server -------------------------------------------------------------------------------------

// What reached the TLS server: requests and WebSocket upgrades. A rejected certificate must leave both at zero.
const tlsSeen = { requests: 0, upgrades: 0 };
// The last "send-huge-frame": bytes of its payload written, and whether it is over (sent or cut off).
const hugeFrame = { written: 0, done: false };
// The last GET /bulk: bytes of its body written, and whether it is over (sent or cut off).
const bulk = { written: 0, done: false };

// Writes `total` bytes to `stream` only as fast as the reader takes them, counting them in `stats.written`;
// `stats.done` once all went out or the reader hung up.
function pumpBytes(stream, total, stats, onAll) {
  stats.written = 0;
  stats.done = false;
  const chunk = Buffer.alloc(1 << 20, 0x61);
  let closed = false;
  stream.on('close', () => { closed = true; stats.done = true; });
  stream.on('error', () => {});
  const pump = () => {
    while (!closed && stats.written < total) {
      const piece = chunk.subarray(0, Math.min(chunk.length, total - stats.written));
      stats.written += piece.length;
      if (!stream.write(piece)) {
        stream.once('drain', pump);
        return;
      }
    }
    if (!closed && stats.written >= total) {
      stats.done = true;
      if (onAll) onAll();
    }
  };
  pump();
}

// GET /bulk?bytes=N[&length=1]: a body of N bytes, written only as fast as the client takes it; with
// length=1 it announces its length, else it goes chunked. What went out goes to GET /bulk-stats.
function sendBulk(req, res) {
  const url = new URL(req.url, 'http://peer');
  const total = Number(url.searchParams.get('bytes') || 0);
  const headers = { 'Content-Type': 'application/octet-stream' };
  if (url.searchParams.get('length') === '1') headers['Content-Length'] = String(total);
  res.writeHead(200, headers);
  pumpBytes(res, total, bulk, () => res.end());
}

// Requests that no Socket.IO server takes.
function otherRequests(req, res) {
  const info = { tls: Boolean(req.socket.encrypted) };
  for (const routes of routeModules) {
    if (routes.handle(req, res, info)) return;
  }
  if (req.url === '/tls-stats') {
    res.end(JSON.stringify(tlsSeen));
  } else if (req.url === '/huge-frame-stats') {
    res.end(JSON.stringify(hugeFrame));
  } else if (req.url.startsWith('/bulk?')) {
    sendBulk(req, res);
  } else if (req.url === '/resume-reading') {
    const resumed = stalledReaders.length;
    for (const raw of stalledReaders) raw.resume();
    stalledReaders = [];
    res.end(JSON.stringify({ resumed }));
  } else if (req.url === '/bulk-stats') {
    res.end(JSON.stringify(bulk));
  } else if (req.url === '/client-cert') {
    const cert = req.socket.getPeerCertificate ? req.socket.getPeerCertificate() : null;
    res.end(JSON.stringify({ cn: cert && cert.subject ? cert.subject.CN : null }));
  } else {
    res.writeHead(404);
    res.end();
  }
}

const httpServer = http.createServer(otherRequests);
// The client sends a whole frame of screen tiles as one event, one binary attachment per tile (20 for a
// 1280 x 800 screen); the parser's default refuses more than 10 attachments and closes the connection.
const socketIoParser = require('socket.io-parser');
const tileFrameParser = {
  Encoder: socketIoParser.Encoder,
  Decoder: class extends socketIoParser.Decoder {
    constructor() {
      super({ maxAttachments: 4096 });
    }
  },
};
const serverOptions = {
  pingInterval, pingTimeout, maxHttpBufferSize: 64e6, cors: { origin: '*' }, parser: tileFrameParser,
};
// Normal server: polling first, upgrade to WebSocket allowed.
const io = new Server(httpServer, { ...serverOptions, path: '/socket.io/' });
// Server that never lets a client leave long-polling: it advertises no upgrade and takes no WebSocket.
const pollingOnly = new Server(httpServer, { ...serverOptions, path: '/polling-only/', transports: ['polling'] });
// Server that advertises the upgrade to WebSocket but answers the probe's request with HTTP 400 and leaves the
// connection open, as some front ends do.
const refuseProbe = new Server(httpServer, { ...serverOptions, path: '/refuse-probe/' });
{
  const upgradeListeners = httpServer.listeners('upgrade');
  httpServer.removeListener('upgrade', upgradeListeners[upgradeListeners.length - 1]);
  httpServer.on('upgrade', (req, socket) => {
    if (req.url.startsWith('/refuse-probe/')) {
      socket.on('error', () => {});
      socket.write('HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n');
    }
  });
}

function describe(socket) {
  return {
    id: socket.id,
    engineId: socket.conn.id,
    nsp: socket.nsp.name,
    auth: socket.handshake.auth,
    query: socket.handshake.query,
    transport: socket.conn.transport.name,
    headers: socket.handshake.headers,
  };
}

// Raw frames that are not valid Socket.IO: the client must log and drop each of them.
const MALFORMED_FRAMES = [
  '9garbage',            // unknown Engine.IO packet type
  '49["bad type"]',      // unknown Socket.IO packet type
  '42["bad json",{',     // broken JSON
  '42{"not":"an array"}', // event data that is no array
  '45x-["bad count"]',   // binary event whose attachment count is no number
  '451-["one placeholder too many",{"_placeholder":true,"num":3}]', // placeholder pointing past the attachments
  '42',                  // event without data
];

// The network sockets of the WebSocket connections that stopped reading ('stop-reading'), until GET
// /resume-reading reads them again.
let stalledReaders = [];

function attachBehaviours(socket) {
  const engine = socket.conn;
  // Every event named here is a script the tests drive; unknown events are ignored like a real service would.
  socket.on('whoami', (ack) => {
    if (typeof ack === 'function') ack(describe(socket));
  });
  socket.on('ack', (...args) => {
    const ack = typeof args[args.length - 1] === 'function' ? args.pop() : null;
    if (ack) ack(...args);
  });
  socket.on('no-ack', () => {});
  // Answers with the very text the client uses for a missing answer.
  socket.on('answers-no-ack', (ack) => {
    if (typeof ack === 'function') ack('NO ACK');
  });
  // Answers after the given number of milliseconds.
  socket.on('late-ack', (ms, ack) => {
    if (typeof ack === 'function') setTimeout(() => ack('late'), ms);
  });
  socket.on('echo', (...args) => {
    const ack = typeof args[args.length - 1] === 'function' ? args.pop() : null;
    socket.emit('echo', ...args);
    if (ack) ack(...args);
  });
  socket.on('binary-echo', (...args) => {
    const ack = typeof args[args.length - 1] === 'function' ? args.pop() : null;
    socket.emit('binary-echo', ...args);
    if (ack) ack(...args);
  });
  // The server asks the client with an acknowledgement and reports the answer back as "ping-answer".
  socket.on('request-ping', () => {
    socket.timeout(5000).emit('_ping', { at: Date.now() }, (err, ...answer) => {
      socket.emit('ping-answer', err ? 'timeout' : answer);
    });
  });
  // Stops reading this connection, as a service that falls behind does: what the client sends waits in its
  // own buffers once the kernel's are full. Answers first.
  socket.on('stop-reading', (ack) => {
    const raw = engine.transport.name === 'websocket' ? engine.transport.socket._socket : null;
    if (typeof ack === 'function') ack(raw ? 'stopped' : 'not websocket');
    if (!raw) return;
    raw.pause();
    stalledReaders.push(raw);
  });
  socket.on('server-disconnect', () => socket.disconnect());
  socket.on('drop-engine', () => engine.close());
  // Closes the WebSocket with code 1009, as a server does that refuses a message as too large for it.
  socket.on('close-1009', () => {
    if (engine.transport.name === 'websocket') engine.transport.socket.close(1009);
  });
  // Ends the connection without any close: no Engine.IO close packet, no WebSocket close frame.
  socket.on('destroy', () => cutEngine(engine));
  socket.on('send-malformed', () => {
    if (engine.transport.name !== 'websocket') {
      socket.emit('malformed-done', 'not websocket');
      return;
    }
    const ws = engine.transport.socket;
    for (const frame of MALFORMED_FRAMES) ws.send(frame);
    // An attachment frame nobody announced.
    ws.send(Buffer.from([1, 2, 3]));
    socket.emit('malformed-done', 'sent');
  });
  // Raw frames that are well-formed but hostile: a payload of 20,000 nested arrays, and a binary event whose two
  // placeholders name the same attachment.
  socket.on('send-hostile', () => {
    if (engine.transport.name !== 'websocket') {
      socket.emit('hostile-done', 'not websocket');
      return;
    }
    const ws = engine.transport.socket;
    ws.send('42["deep",' + '['.repeat(20000) + ']'.repeat(20000) + ']');
    ws.send('452-["twice",{"_placeholder":true,"num":0},{"_placeholder":true,"num":0}]');
    ws.send(Buffer.from([1, 2, 3]));
    ws.send(Buffer.from([4, 5, 6]));
    socket.emit('hostile-done', 'sent');
  });
  // One WebSocket text frame whose header announces `megabytes` MB, written raw under the WebSocket library
  // and only as fast as the client takes it; how much went out before the client hung up goes to
  // GET /huge-frame-stats. A client that refuses the frame by its header takes almost nothing.
  socket.on('send-huge-frame', (megabytes) => {
    if (engine.transport.name !== 'websocket') return;
    const raw = engine.transport.socket._socket;
    const total = Math.round(Number(megabytes) * 1e6);
    const header = Buffer.alloc(10);
    header[0] = 0x81;
    header[1] = 127;
    header.writeBigUInt64BE(BigInt(total), 2);
    raw.write(header);
    pumpBytes(raw, total, hugeFrame);
  });
  // An event of `kilobytes` KB, sent the ordinary way (on long-polling one answer holds it).
  socket.on('send-large-event', (kilobytes) => {
    socket.emit('large', 'x'.repeat(Math.round(Number(kilobytes) * 1000)));
  });
  socket.on('bench-ack', (ack) => {
    if (typeof ack === 'function') ack();
  });
  socket.on('bench-bin', (...args) => {
    const ack = typeof args[args.length - 1] === 'function' ? args.pop() : null;
    if (ack) ack(args.length);
  });
}

let tlsServer = null;
// Server that takes no message larger than 4 MiB from a client: on WebSocket it closes with code 1009.
const smallMessages = new Server(httpServer, {
  ...serverOptions, path: '/small-messages/', maxHttpBufferSize: 4 * 1024 * 1024,
});
const servers = [io, pollingOnly, refuseProbe, smallMessages];
if (tlsDir) {
  tlsServer = https.createServer({
    cert: fs.readFileSync(path.join(tlsDir, 'server.pem')),
    key: fs.readFileSync(path.join(tlsDir, 'server-key.pem')),
    requestCert: true,
    rejectUnauthorized: false,
  }, otherRequests);
  servers.push(new Server(tlsServer, { ...serverOptions, path: '/socket.io/' }));
  // Counted ahead of the Socket.IO server, which takes over the request listeners when it attaches.
  tlsServer.prependListener('request', (req) => {
    if (req.url !== '/tls-stats') tlsSeen.requests += 1;
  });
  tlsServer.prependListener('upgrade', () => { tlsSeen.upgrades += 1; });
}

for (const server of servers) {
  server.of('/').on('connection', attachBehaviours);
  server.of('/room').on('connection', attachBehaviours);
  // Namespaces that refuse every connection, with and without details for the client.
  server.of('/refused').use((socket, next) => {
    const error = new Error('not authorized');
    error.data = { reason: 'expired', retry: false };
    next(error);
  });
  server.of('/refused-plain').use((socket, next) => next(new Error('not authorized')));
  // One namespace per session id, for the session socket's tests.
  sessionRoutes.attach(server);
  // The agent's namespace "/client".
  agentSocketRoutes.attach(server);
  // The scripted technician's session (only with --technician-code).
  technician.attach(server);
}

// ---- HTTP proxy with Basic authentication ------------------------------------------------------------------

const expectedAuthorization = 'Basic ' + Buffer.from(`${PROXY_USER}:${PROXY_PASSWORD}`).toString('base64');
let proxyChallenges = 0;
let proxyTunnels = 0;

function authorised(req) {
  return req.headers['proxy-authorization'] === expectedAuthorization;
}

const challengeHeaders = { 'Proxy-Authenticate': 'Basic realm="orvanta-test-proxy"', 'Content-Length': '0' };

const proxy = http.createServer((req, res) => {
  if (req.url === '/stats') {
    res.end(JSON.stringify({ challenges: proxyChallenges, tunnels: proxyTunnels }));
    return;
  }
  if (!authorised(req)) {
    proxyChallenges += 1;
    res.writeHead(407, challengeHeaders);
    res.end();
    return;
  }
  // Plain HTTP through the proxy: the request line holds the absolute URL.
  let target;
  try {
    target = new URL(req.url);
  } catch (e) {
    res.writeHead(400);
    res.end();
    return;
  }
  const headers = { ...req.headers };
  delete headers['proxy-authorization'];
  delete headers['proxy-connection'];
  const upstream = http.request(
    { host: target.hostname, port: target.port, path: target.pathname + target.search, method: req.method, headers },
    (upstreamRes) => {
      res.writeHead(upstreamRes.statusCode, upstreamRes.headers);
      upstreamRes.pipe(res);
    });
  upstream.on('error', () => {
    res.writeHead(502);
    res.end();
  });
  req.pipe(upstream);
});

proxy.on('connect', (req, clientSocket, head) => {
  // A client that drops the connection (after a challenge, or at the end of its session) ends only this tunnel.
  clientSocket.on('error', () => {});
  if (!authorised(req)) {
    proxyChallenges += 1;
    // The tunnel request is not parsed again on this socket: the client must come back on a new one.
    clientSocket.end('HTTP/1.1 407 Proxy Authentication Required\r\n' +
                     'Proxy-Authenticate: Basic realm="orvanta-test-proxy"\r\n' +
                     'Proxy-Connection: close\r\nConnection: close\r\nContent-Length: 0\r\n\r\n');
    return;
  }
  const [host, targetPort] = req.url.split(':');
  const upstream = net.connect(Number(targetPort), host, () => {
    proxyTunnels += 1;
    clientSocket.write('HTTP/1.1 200 Connection Established\r\n\r\n');
    if (head && head.length) upstream.write(head);
    upstream.pipe(clientSocket);
    clientSocket.pipe(upstream);
  });
  upstream.on('error', () => clientSocket.destroy());
  clientSocket.on('error', () => upstream.destroy());
});

// ---- start and stop ------------------------------------------------------------------------------------------

// The NTLM proxy (ntlm_proxy.js), beside the Basic one.
const ntlmProxy = require('./ntlm_proxy').start(0, () => ready());

let listening = 0;
const expected = tlsServer ? 4 : 3;
function ready() {
  listening += 1;
  if (listening === expected) {
    // The technician sends the client to the TLS server unless told to use the plain one.
    technician.setSocketEndpoint(tlsServer && textOption('--technician-socket', 'tls') === 'tls'
      ? `https://127.0.0.1:${tlsServer.address().port}` : `http://127.0.0.1:${httpServer.address().port}`);
    process.stdout.write(JSON.stringify({
      port: httpServer.address().port,
      proxyPort: proxy.address().port,
      tlsPort: tlsServer ? tlsServer.address().port : 0,
      ntlmProxyPort: ntlmProxy.address().port,
    }) + '\n');
  }
}
httpServer.listen(port, '127.0.0.1', ready);
proxy.listen(proxyPort, '127.0.0.1', ready);
if (tlsServer) tlsServer.listen(tlsPort, '127.0.0.1', ready);

function stop() {
  process.exit(0);
}
process.on('SIGTERM', stop);
process.on('SIGINT', stop);
process.stdin.on('end', stop);
process.stdin.on('error', stop);
process.stdin.resume();
