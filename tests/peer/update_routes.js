'use strict';
// The crash-report service and the update server, played for the crash reporter and the update engine.
//
// Over TLS (what the client under test talks to):
//   POST /api/<project>/store/   a crash or error event; kept with its headers, answered 200
//   GET  /update/<name>          a file put there by the test (feed or archive); the request is recorded
// Over plain HTTP (what the test itself uses to set up and look):
//   GET  /crash-events           the events received so far: [{project, headers, body}]
//   PUT  /update-files/<name>    stores the request body as /update/<name>
//   GET  /update-requests        the requests for /update/... so far: [{path, headers}]

const crashEvents = [];
const updateFiles = new Map();
const updateRequests = [];

function readBody(req, done) {
  const chunks = [];
  req.on('data', (chunk) => chunks.push(chunk));
  req.on('end', () => done(Buffer.concat(chunks)));
}

function sendJson(res, value) {
  res.writeHead(200, { 'Content-Type': 'application/json' });
  res.end(JSON.stringify(value));
}

function handle(req, res) {
  const secure = Boolean(req.socket.encrypted);
  const url = new URL(req.url, 'http://peer');
  const store = url.pathname.match(/^\/api\/([A-Za-z0-9._-]+)\/store\/$/);
  if (secure && store && req.method === 'POST') {
    readBody(req, (body) => {
      crashEvents.push({ project: store[1], headers: req.headers, body: body.toString('utf8') });
      sendJson(res, { id: String(crashEvents.length) });
    });
    return true;
  }
  if (secure && url.pathname.startsWith('/update/') && req.method === 'GET') {
    const name = decodeURIComponent(url.pathname.slice('/update/'.length));
    updateRequests.push({ path: url.pathname, headers: req.headers });
    const file = updateFiles.get(name);
    if (!file) {
      res.writeHead(404);
      res.end();
    } else {
      res.writeHead(200, { 'Content-Type': 'application/octet-stream', 'Content-Length': file.length });
      res.end(file);
    }
    return true;
  }
  if (secure) return false;
  if (url.pathname === '/crash-events' && req.method === 'GET') {
    sendJson(res, crashEvents);
    return true;
  }
  if (url.pathname === '/update-requests' && req.method === 'GET') {
    sendJson(res, updateRequests);
    return true;
  }
  if (url.pathname.startsWith('/update-files/') && req.method === 'PUT') {
    const name = decodeURIComponent(url.pathname.slice('/update-files/'.length));
    readBody(req, (body) => {
      updateFiles.set(name, body);
      sendJson(res, { stored: name, length: body.length });
    });
    return true;
  }
  return false;
}

module.exports = { handle };
