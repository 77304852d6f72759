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

const shared = require('../signed_requests');
const { readBody, headerPairs } = shared;

const ROUTES = ['support/connectsecure', 'live/connect', 'startSupportStream', 'support/clientLog', 'upload'];

function keyText() {
  return shared.keyTextFrom('--key-pieces');
}

let scripts = new Map();
let requests = [];

function signatureValid(header, body) {
  return shared.signatureValid(keyText(), header, body);
}

function secure(text, traceHeader) {
  return shared.secure(keyText(), text, traceHeader);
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
