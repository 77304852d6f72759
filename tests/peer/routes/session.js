'use strict';
// The session server of the support client's socket: one namespace per session id ("/s-<anything>"), scripted
// join answers, channel subscriptions and the server's session events. Namespaces that do not start with "/s-"
// do not exist, so the server refuses them with "Invalid namespace".
//
// Control paths (plain HTTP or TLS):
//   POST /session/script  {"nsp": "/s-1",
//                          "joinAnswers": [{"args": [...]} | {"none": true}, ...],  each used once, the last
//                                          one repeats; default: [{"success": 1, "reconnect_token": "RT-<n>",
//                                          "id": <socket id>}]
//                          "subscribeAnswers": {"<channel>": [...args]},  default [null, {"options":
//                                          {"syncmode": "full"}, "sharedData": {}}]
//                          "connectDelaysMs": [ms, ...],  one per connection, before the namespace is joined
//                          "silent": ["request-set", ...],  events whose acknowledgement never comes
//                          "acks": {"<event>": [...args]}}  the acknowledgement of other events; default
//                                          [{"ok": true}]
//   GET  /session/log?nsp=/s-1   what the namespace saw: connections (query, auth, engine id) and every event
//                                with its arguments, in order. Options: from=<n> leaves out the first n
//                                entries; binary=sizes writes each binary argument as {"binaryBytes": <n>},
//                                binary=base64 as {"base64": "<text>"} (default: Node's Buffer form)
//   POST /session/emit {"nsp", "event", "args": [...]}   the server emits to every socket of the namespace
//   POST /session/disconnect {"nsp"}   socket.disconnect() on the server side ("disconnect" is reserved)
//   POST /session/drop {"nsp"}         drops the engines without an Engine.IO close (a lost connection, as when a
//                                      server goes away): the clients reconnect
//   POST /session/reset

const { cutEngine } = require('../cut_engine');

let scripts = new Map();
let logs = new Map();
let joinCount = 0;
const namespaces = [];

function logOf(nsp) {
  if (!logs.has(nsp)) logs.set(nsp, []);
  return logs.get(nsp);
}

function scriptOf(nsp) {
  if (!scripts.has(nsp)) scripts.set(nsp, {});
  return scripts.get(nsp);
}

function nextJoinAnswer(nsp, socket) {
  const script = scriptOf(nsp);
  joinCount += 1;
  if (!script.joinAnswers || script.joinAnswers.length === 0) {
    return { args: [{ success: 1, reconnect_token: `RT-${joinCount}`, id: socket.id }] };
  }
  return script.joinAnswers.length > 1 ? script.joinAnswers.shift() : script.joinAnswers[0];
}

function record(nsp, entry) {
  logOf(nsp).push({ at: Date.now(), ...entry });
}

function splitAck(args) {
  const ack = typeof args[args.length - 1] === 'function' ? args.pop() : null;
  return [args, ack];
}

function attachSocket(socket) {
  const nsp = socket.nsp.name;
  record(nsp, {
    event: 'connection',
    socketId: socket.id,
    engineId: socket.conn.id,
    query: socket.handshake.query,
    auth: socket.handshake.auth,
  });
  socket.onAny((event, ...raw) => {
    const [args, ack] = splitAck(raw);
    record(nsp, { event, args, socketId: socket.id, engineId: socket.conn.id });
    const script = scriptOf(nsp);
    if (!ack || (script.silent || []).includes(event)) return;
    if (event === 'child-connect') {
      const answer = nextJoinAnswer(nsp, socket);
      if (!answer.none) ack(...answer.args);
    } else if (event === 'child-subscribe') {
      const answers = script.subscribeAnswers || {};
      ack(...(answers[args[0]] || [null, { options: { syncmode: 'full' }, sharedData: {} }]));
    } else if (script.acks && script.acks[event]) {
      ack(...script.acks[event]);
    } else {
      ack({ ok: true });
    }
  });
  socket.on('disconnect', (reason) => record(nsp, { event: 'disconnected', reason, socketId: socket.id }));
}

function attach(server) {
  const parent = server.of(/^\/s-[A-Za-z0-9_-]+$/);
  parent.use((socket, next) => {
    const delays = scriptOf(socket.nsp.name).connectDelaysMs || [];
    const delay = delays.length ? delays.shift() : 0;
    if (delay > 0) setTimeout(next, delay);
    else next();
  });
  parent.on('connection', attachSocket);
  namespaces.push(server);
}

function socketsOf(nsp) {
  const found = [];
  for (const server of namespaces) {
    const namespace = server._nsps.get(nsp);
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
  if (!url.pathname.startsWith('/session/')) return false;
  const answer = (value) => {
    res.setHeader('Content-Type', 'application/json');
    res.end(JSON.stringify(value));
  };
  const command = url.pathname.substring('/session/'.length);
  if (req.method === 'GET' && command === 'log') {
    const from = Number(url.searchParams.get('from') || 0);
    const binary = url.searchParams.get('binary');
    const entries = logOf(url.searchParams.get('nsp') || '').slice(from > 0 ? from : 0);
    res.setHeader('Content-Type', 'application/json');
    res.end(JSON.stringify(entries, function replace(key, value) {
      // The original value: a Buffer's toJSON has already run on `value`.
      const original = this[key];
      if (Buffer.isBuffer(original)) {
        if (binary === 'sizes') return { binaryBytes: original.length };
        if (binary === 'base64') return { base64: original.toString('base64') };
      }
      return value;
    }));
    return true;
  }
  readBody(req, (body) => {
    if (body === null) {
      res.writeHead(400);
      res.end();
      return;
    }
    if (command === 'script') {
      scripts.set(body.nsp, {
        joinAnswers: body.joinAnswers,
        subscribeAnswers: body.subscribeAnswers,
        connectDelaysMs: body.connectDelaysMs,
        silent: body.silent,
        acks: body.acks,
      });
      answer({ ok: true });
    } else if (command === 'emit') {
      const sockets = socketsOf(body.nsp);
      for (const socket of sockets) socket.emit(body.event, ...(body.args || []));
      answer({ sockets: sockets.length });
    } else if (command === 'disconnect') {
      const sockets = socketsOf(body.nsp);
      for (const socket of sockets) socket.disconnect(true);
      answer({ sockets: sockets.length });
    } else if (command === 'drop') {
      const sockets = socketsOf(body.nsp);
      for (const socket of sockets) cutEngine(socket.conn);
      answer({ sockets: sockets.length });
    } else if (command === 'reset') {
      scripts = new Map();
      logs = new Map();
      answer({ ok: true });
    } else {
      res.writeHead(404);
      res.end();
    }
  });
  return true;
}

module.exports = { handle, attach };
