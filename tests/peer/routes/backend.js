'use strict';
// REST back end of the support client, for its integration tests: "support/connectsecure" (answers secured
// with the test key pieces and the vector of the request's "X-Debug-Trace-Id" header), "live/connect",
// "startSupportStream", "support/clientLog", plus "upload" and "download/<bytes>" for file transfer. Routes are
// matched by the end of the path, so a test may put any base path in front.
//
// Tests script the answers and read what arrived over the control paths (plain HTTP or TLS):
//   POST /backend/script   {"route": "startSupportStream", "status": 200, "json": {...} | "body": "text",
//                           "secure": true, "delayMs": 0}   queued per route, used once each
//   GET  /backend/requests  every request of the routes so far: method, url, headers (as sent), body, tls,
//                           signatureValid (connectsecure only)
//   POST /backend/reset     forget scripts and requests
// Without a script a route answers 404 {"description": "no script"} (upload and download have fixed answers).
//
// Option: --key-pieces <hex>,<hex> (the two 32-digit signature key pieces of the tests' client configuration).

const crypto = require('crypto');

const ROUTES = ['support/connectsecure', 'live/connect', 'startSupportStream', 'support/clientLog', 'upload'];

function option(name) {
  const index = process.argv.indexOf(name);
  return index >= 0 && index + 1 < process.argv.length ? process.argv[index + 1] : '';
}

// The key text: the byte-wise exclusive-or of the two pieces as lower-case hex; its 32 characters are the key.
function keyText() {
  const pieces = option('--key-pieces').split(',');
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

function signatureValid(header, body) {
  const key = keyText();
  if (!key || typeof header !== 'string' || header.length !== 163) return false;
  const hour = Math.floor(Date.now() / 3600000);
  return [hour, hour - 1].some((h) => {
    const digest = crypto.createHmac('sha512', Buffer.from(key, 'latin1'))
      .update(Buffer.concat([body, Buffer.from('.' + h)])).digest('hex');
    return header.slice(0, 130) === digest[0] + '-' + digest.slice(1, 9) + '-' + digest.slice(9);
  });
}

function secure(text, traceHeader) {
  const key = keyText();
  const iv = typeof traceHeader === 'string' && traceHeader.length === 163
    ? Buffer.from(traceHeader.slice(131), 'hex') : Buffer.alloc(16);
  const cipher = crypto.createCipheriv('aes-256-cbc', Buffer.from(key || '', 'latin1'), iv);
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
  if (req.url === '/backend/requests') {
    res.end(JSON.stringify(requests));
  } else if (req.url === '/backend/reset') {
    scripts = new Map();
    requests = [];
    res.end('{}');
  } else if (req.url === '/backend/script') {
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

function handle(req, res, info) {
  const url = new URL(req.url, 'http://peer');
  if (url.pathname.startsWith('/backend/')) return control(req, res);
  const download = url.pathname.match(/\/download\/(\d+)$/);
  const route = ROUTES.find((r) => url.pathname.endsWith('/' + r));
  if (!route && !download) return false;
  readBody(req, (body) => {
    const record = {
      method: req.method,
      url: req.url,
      headers: headerPairs(req),
      body: body.toString('utf8'),
      bodyBase64: body.toString('base64'),
      tls: info.tls,
    };
    if (route === 'support/connectsecure') record.signatureValid = signatureValid(req.headers['x-debug-trace-id'], body);
    requests.push(record);
    if (download) {
      res.writeHead(200, { 'Content-Type': 'application/octet-stream' });
      const size = Number(download[1]);
      const data = Buffer.alloc(size);
      for (let i = 0; i < size; i += 1) data[i] = i % 251;
      res.end(data);
      return;
    }
    const queue = scripts.get(route);
    if (queue && queue.length) {
      answer(res, queue.shift(), req.headers['x-debug-trace-id']);
    } else if (route === 'upload') {
      answer(res, { status: 200, json: { received: body.length } });
    } else {
      answer(res, { status: 404, json: { description: 'no script' } });
    }
  });
  return true;
}

module.exports = { handle };
