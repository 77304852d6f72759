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

const shared = require('../signed_requests');
const { readBody, headerPairs } = shared;

const PREFIX = '/tarsel/';
const ROUTES = ['uat/validateGroupKey', 'time', 'support/connectsecure', 'support/tarselclientlog'];

function keyText() {
  return shared.keyTextFrom('--agent-key-pieces');
}

let scripts = new Map();
let requests = [];

function signs(header, body) {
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
