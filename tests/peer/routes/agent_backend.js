'use strict';
// REST back end of the agent, for its integration tests, under the base path "/tarsel": "uat/validateGroupKey",
// "time", "support/connectsecure" (answers secured with the agent's test key pieces and the vector of the
// request's "X-Debug-Trace-Id" header), DELETE "uat/<uuid>/handleDevice" and "support/tarselclientlog".
//
// Tests script the answers and read what arrived over the control paths:
//   POST /tarsel-backend/script   {"route": "time", "status": 200, "json": {...} | "body": "text",
//                                  "secure": true, "delayMs": 0}   queued per route, used once each
//   GET  /tarsel-backend/requests  every request so far: method, url, headers (as sent), body, signatureValid
//                                  (whether "X-Debug-Trace-Id" signs the body with the agent's key)
//   POST /tarsel-backend/reset     forget scripts and requests
// Without a script a route answers 404 {"description": "no script"}. The unregistration route is named
// "handleDevice" in scripts.
//
// Option: --agent-key-pieces <hex>,<hex> (the two 32-digit key pieces of the agent's test configuration).

const crypto = require('crypto');

const PREFIX = '/tarsel/';
const ROUTES = ['uat/validateGroupKey', 'time', 'support/connectsecure', 'support/tarselclientlog'];

function option(name) {
  const index = process.argv.indexOf(name);
  return index >= 0 && index + 1 < process.argv.length ? process.argv[index + 1] : '';
}

function keyText() {
  const pieces = option('--agent-key-pieces').split(',');
  if (pieces.length !== 2 || pieces[0].length !== 32 || pieces[1].length !== 32) return null;
  const a = Buffer.from(pieces[0], 'hex');
  const b = Buffer.from(pieces[1], 'hex');
  const out = Buffer.alloc(16);
  for (let i = 0; i < 16; i += 1) out[i] = a[i] ^ b[i];
  return out.toString('hex');
}

let scripts = new Map();
let requests = [];

function readBody(req, done) {
  const chunks = [];
  req.on('data', (chunk) => chunks.push(chunk));
  req.on('end', () => done(Buffer.concat(chunks)));
}

function headerPairs(req) {
  const pairs = [];
  for (let i = 0; i + 1 < req.rawHeaders.length; i += 2) pairs.push([req.rawHeaders[i], req.rawHeaders[i + 1]]);
  return pairs;
}

function signs(header, text) {
  const key = keyText();
  if (!key || typeof header !== 'string' || header.length !== 163) return false;
  const hour = Math.floor(Date.now() / 3600000);
  return [hour, hour - 1].some((h) => {
    const digest = crypto.createHmac('sha512', Buffer.from(key, 'latin1'))
      .update(Buffer.concat([text, Buffer.from('.' + h)])).digest('hex');
    return header.slice(0, 130) === digest[0] + '-' + digest.slice(1, 9) + '-' + digest.slice(9);
  });
}

function secure(text, traceHeader) {
  const iv = typeof traceHeader === 'string' && traceHeader.length === 163
    ? Buffer.from(traceHeader.slice(131), 'hex') : Buffer.alloc(16);
  const cipher = crypto.createCipheriv('aes-256-cbc', Buffer.from(keyText() || '', 'latin1'), iv);
  return Buffer.concat([cipher.update(Buffer.from(text, 'utf8')), cipher.final()]).toString('base64');
}

function answer(res, script, traceHeader) {
  let text = script.body !== undefined ? script.body : JSON.stringify(script.json === undefined ? {} : script.json);
  if (script.secure) text = secure(text, traceHeader);
  setTimeout(() => {
    if (res.destroyed) return;
    res.writeHead(script.status || 200, { 'Content-Type': 'application/json' });
    res.end(text);
  }, script.delayMs || 0);
}

function control(req, res) {
  if (req.url === '/tarsel-backend/requests') {
    res.end(JSON.stringify(requests));
  } else if (req.url === '/tarsel-backend/reset') {
    scripts = new Map();
    requests = [];
    res.end('{}');
  } else if (req.url === '/tarsel-backend/script') {
    readBody(req, (body) => {
      const script = JSON.parse(body.toString('utf8'));
      if (!scripts.has(script.route)) scripts.set(script.route, []);
      scripts.get(script.route).push(script);
      res.end('{}');
    });
  } else {
    return false;
  }
  return true;
}

function routeOf(method, pathname) {
  if (!pathname.startsWith(PREFIX)) return null;
  const rest = pathname.slice(PREFIX.length);
  if (method === 'DELETE' && /^uat\/[^/]+\/handleDevice$/.test(rest)) return 'handleDevice';
  return ROUTES.includes(rest) ? rest : null;
}

function handle(req, res) {
  const url = new URL(req.url, 'http://peer');
  if (url.pathname.startsWith('/tarsel-backend/')) return control(req, res);
  const route = routeOf(req.method, url.pathname);
  if (!route) return false;
  readBody(req, (body) => {
    requests.push({
      route,
      method: req.method,
      url: req.url,
      headers: headerPairs(req),
      body: body.toString('utf8'),
      signatureValid: signs(req.headers['x-debug-trace-id'], body),
    });
    const queue = scripts.get(route);
    if (queue && queue.length) {
      answer(res, queue.shift(), req.headers['x-debug-trace-id']);
    } else {
      answer(res, { status: 404, json: { description: 'no script' } });
    }
  });
  return true;
}

module.exports = { handle };
