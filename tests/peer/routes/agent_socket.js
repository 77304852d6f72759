'use strict';
// The agent's socket server: namespace "/client", where the agent and the service exchange "client" messages
// (one object each, named by "action"). By default the server accepts every handshake and keepalive; tests
// script other answers and play the service's requests.
//
// Control paths (plain HTTP or TLS):
//   POST /agent-socket/script  {"handshakeAnswers": [{"code": 200} | null, ...],   used once each, the last one
//                                                    repeats; null: no answer; an object is the "response"
//                               "keepaliveAnswers": [...],                        the same for keepalives
//                               "rawAnswers": {"handshake": <whole message>},      sent as is instead
//                               "connectDelaysMs": [ms, ...]}                     one per connection, before the
//                                                                                 namespace is joined
//   GET  /agent-socket/log     connections (with their engine's transport) and every event the agent sent,
//                              with its arguments, in order
//   POST /agent-socket/emit    {"event", "args": [...]}   to every agent socket
//   POST /agent-socket/ping    the server's "_ping" with an acknowledgement; the answer lands in the log as
//                              "ping-answer"
//   POST /agent-socket/disconnect   the namespace disconnect of the server
//   POST /agent-socket/drop         drops the engines without an Engine.IO close (a lost connection, as when a
//                                   server goes away): the agents reconnect
//   POST /agent-socket/reset

const { cutEngine } = require('../cut_engine');

const NSP = '/client';
let script = {};
let log = [];
const servers = [];

function record(entry) {
  log.push({ at: Date.now(), ...entry });
}

function nextAnswer(list) {
  if (!list || list.length === 0) return { code: 200 };
  return list.length > 1 ? list.shift() : list[0];
}

function answer(socket, request, action) {
  const raw = (script.rawAnswers || {})[request];
  if (raw !== undefined) {
    socket.emit('client', raw);
    return;
  }
  const response = nextAnswer(request === 'handshake' ? script.handshakeAnswers : script.keepaliveAnswers);
  if (response !== null) socket.emit('client', { action, response });
}

function attachSocket(socket) {
  record({ event: 'connection', socketId: socket.id, engineId: socket.conn.id, transport: socket.conn.transport.name });
  socket.onAny((event, ...args) => {
    if (typeof args[args.length - 1] === 'function') args.pop();
    record({ event, args, socketId: socket.id });
    if (event !== 'client' || !args[0] || typeof args[0] !== 'object') return;
    if (args[0].action === 'handshake') answer(socket, 'handshake', 'handshake-response');
    if (args[0].action === 'keepalive') answer(socket, 'keepalive', 'keepalive-response');
  });
  socket.on('disconnect', (reason) => record({ event: 'disconnected', reason, socketId: socket.id }));
}

function attach(server) {
  const namespace = server.of(NSP);
  namespace.use((socket, next) => {
    const delays = script.connectDelaysMs || [];
    const delay = delays.length ? delays.shift() : 0;
    record({ event: 'attempt', engineId: socket.conn.id });
    if (delay > 0) setTimeout(next, delay);
    else next();
  });
  namespace.on('connection', attachSocket);
  servers.push(server);
}

function sockets() {
  const found = [];
  for (const server of servers) {
    const namespace = server._nsps.get(NSP);
    if (namespace) for (const socket of namespace.sockets.values()) found.push(socket);
  }
  return found;
}

function readBody(req, done) {
  let body = '';
  req.on('data', (chunk) => { body += chunk; });
  req.on('end', () => {
    try {
      done(body ? JSON.parse(body) : {});
    } catch (e) {
      done(null);
    }
  });
}

function handle(req, res) {
  const url = new URL(req.url, 'http://peer');
  if (!url.pathname.startsWith('/agent-socket/')) return false;
  const reply = (value) => {
    res.setHeader('Content-Type', 'application/json');
    res.end(JSON.stringify(value));
  };
  const command = url.pathname.substring('/agent-socket/'.length);
  if (req.method === 'GET' && command === 'log') {
    reply(log);
    return true;
  }
  readBody(req, (body) => {
    if (body === null) {
      res.writeHead(400);
      res.end();
      return;
    }
    const all = sockets();
    if (command === 'script') {
      script = body;
      reply({ ok: true });
    } else if (command === 'emit') {
      for (const socket of all) socket.emit(body.event, ...(body.args || []));
      reply({ sockets: all.length });
    } else if (command === 'ping') {
      for (const socket of all) {
        socket.timeout(5000).emit('_ping', {}, (err, ...answers) => {
          record({ event: 'ping-answer', args: err ? ['timeout'] : answers });
        });
      }
      reply({ sockets: all.length });
    } else if (command === 'disconnect') {
      for (const socket of all) socket.disconnect(true);
      reply({ sockets: all.length });
    } else if (command === 'drop') {
      for (const socket of all) cutEngine(socket.conn);
      reply({ sockets: all.length });
    } else if (command === 'reset') {
      script = {};
      log = [];
      reply({ ok: true });
    } else {
      res.writeHead(404);
      res.end();
    }
  });
  return true;
}

module.exports = { handle, attach };
