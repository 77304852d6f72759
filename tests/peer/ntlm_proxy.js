'use strict';
// An HTTP proxy that demands NTLM authentication (NTLMv2 responses, as current clients send them), for the proxy
// credential tests. Authentication holds for the connection it was made on, as NTLM prescribes: a client sends
// type 1, gets the challenge (type 2) on the same connection and answers with type 3, which is checked against
// the test user and password. CONNECT tunnels and plain requests with absolute URLs are served once the
// connection is authenticated. GET /ntlm-stats (a plain path) answers the counts as JSON. With NTLM_DEBUG=1 in
// its environment the proxy writes the head of every request it reads to standard error.
//
// Node's OpenSSL 3 has no MD4 without the legacy provider, so the NT hash uses the small MD4 below.

const crypto = require('crypto');
const http = require('http');
const net = require('net');

const USER = 'ntlmuser';
const PASSWORD = 'ntlmpass';
const TARGET = 'ORVANTA';

const stats = { challenges: 0, handshakes: 0, refusals: 0, tunnels: 0, requests: 0 };

// ---- MD4 (RFC 1320) -----------------------------------------------------------------------------------------

function md4(input) {
  const rotl = (x, n) => (x << n) | (x >>> (32 - n));
  const length = input.length;
  const padded = Buffer.alloc(((length + 8) >> 6) * 64 + 64);
  input.copy(padded);
  padded[length] = 0x80;
  padded.writeUInt32LE((length * 8) >>> 0, padded.length - 8);
  padded.writeUInt32LE(Math.floor(length / 0x20000000), padded.length - 4);
  let a = 0x67452301, b = 0xefcdab89, c = 0x98badcfe, d = 0x10325476;
  const F = (x, y, z) => (x & y) | (~x & z);
  const G = (x, y, z) => (x & y) | (x & z) | (y & z);
  const H = (x, y, z) => x ^ y ^ z;
  for (let block = 0; block < padded.length; block += 64) {
    const X = [];
    for (let i = 0; i < 16; i++) X.push(padded.readUInt32LE(block + i * 4));
    const [aa, bb, cc, dd] = [a, b, c, d];
    const r1 = (p, q, r, s, k, n) => rotl((p + F(q, r, s) + X[k]) | 0, n);
    const r2 = (p, q, r, s, k, n) => rotl((p + G(q, r, s) + X[k] + 0x5a827999) | 0, n);
    const r3 = (p, q, r, s, k, n) => rotl((p + H(q, r, s) + X[k] + 0x6ed9eba1) | 0, n);
    for (const k of [0, 4, 8, 12]) {
      a = r1(a, b, c, d, k, 3); d = r1(d, a, b, c, k + 1, 7); c = r1(c, d, a, b, k + 2, 11); b = r1(b, c, d, a, k + 3, 19);
    }
    for (const k of [0, 1, 2, 3]) {
      a = r2(a, b, c, d, k, 3); d = r2(d, a, b, c, k + 4, 5); c = r2(c, d, a, b, k + 8, 9); b = r2(b, c, d, a, k + 12, 13);
    }
    for (const k of [0, 2, 1, 3]) {
      a = r3(a, b, c, d, k, 3); d = r3(d, a, b, c, k + 8, 9); c = r3(c, d, a, b, k + 4, 11); b = r3(b, c, d, a, k + 12, 15);
    }
    a = (a + aa) | 0; b = (b + bb) | 0; c = (c + cc) | 0; d = (d + dd) | 0;
  }
  const out = Buffer.alloc(16);
  [a, b, c, d].forEach((v, i) => out.writeInt32LE(v, i * 4));
  return out;
}

// ---- NTLM messages ------------------------------------------------------------------------------------------

const SIGNATURE = Buffer.from('NTLMSSP\0', 'binary');
const hmacMd5 = (key, data) => crypto.createHmac('md5', key).update(data).digest();
const utf16 = (text) => Buffer.from(text, 'utf16le');

function messageType(buffer) {
  if (buffer.length < 12 || !buffer.subarray(0, 8).equals(SIGNATURE)) return 0;
  return buffer.readUInt32LE(8);
}

function challengeMessage(serverChallenge) {
  const target = utf16(TARGET);
  // Target information: the NetBIOS domain name, then the end of the list.
  const info = Buffer.concat([Buffer.from([0x02, 0x00, target.length, 0x00]), target, Buffer.alloc(4)]);
  const header = Buffer.alloc(48);
  SIGNATURE.copy(header, 0);
  header.writeUInt32LE(2, 8);
  header.writeUInt16LE(target.length, 12);
  header.writeUInt16LE(target.length, 14);
  header.writeUInt32LE(48, 16);
  // Unicode, request target, NTLM, target info.
  header.writeUInt32LE(0x00000001 | 0x00000004 | 0x00000200 | 0x00800000 | 0x00010000, 20);
  serverChallenge.copy(header, 24);
  header.writeUInt16LE(info.length, 40);
  header.writeUInt16LE(info.length, 42);
  header.writeUInt32LE(48 + target.length, 44);
  return Buffer.concat([header, target, info]);
}

function field(message, at) {
  const length = message.readUInt16LE(at);
  const offset = message.readUInt32LE(at + 4);
  if (offset + length > message.length) throw new Error('field out of range');
  return message.subarray(offset, offset + length);
}

// True when the type 3 message proves the test password for the test user.
function verifyAuthenticate(message, serverChallenge) {
  try {
    const ntResponse = field(message, 20);
    const domain = field(message, 28).toString('utf16le');
    const user = field(message, 36).toString('utf16le');
    if (user.toLowerCase() !== USER || ntResponse.length <= 16) return false;
    const proof = ntResponse.subarray(0, 16);
    const blob = ntResponse.subarray(16);
    const ntHash = md4(utf16(PASSWORD));
    // The user's domain takes part in the hash; clients differ in which one they send, so each is tried.
    for (const userDomain of new Set([domain, '', TARGET])) {
      const v2Hash = hmacMd5(ntHash, utf16(user.toUpperCase() + userDomain));
      if (hmacMd5(v2Hash, Buffer.concat([serverChallenge, blob])).equals(proof)) return true;
    }
    return false;
  } catch (e) {
    return false;
  }
}

// ---- the proxy ----------------------------------------------------------------------------------------------

function parseHead(text) {
  const lines = text.split('\r\n');
  const [method, target] = lines[0].split(' ');
  const headers = {};
  for (const line of lines.slice(1)) {
    const colon = line.indexOf(':');
    if (colon > 0) headers[line.slice(0, colon).trim().toLowerCase()] = line.slice(colon + 1).trim();
  }
  return { method, target, headers };
}

// Challenges keep the connection: type 3 must come on the connection that got type 2.
function challenge(socket, value, keep) {
  const connection = keep ? 'keep-alive' : 'close';
  const text = 'HTTP/1.1 407 Proxy Authentication Required\r\n' +
               `Proxy-Authenticate: ${value}\r\n` +
               `Proxy-Connection: ${connection}\r\nConnection: ${connection}\r\nContent-Length: 0\r\n\r\n`;
  if (keep) socket.write(text);
  else socket.end(text);
}

function handleConnection(socket) {
  let buffer = Buffer.alloc(0);
  let busy = false;
  let authenticated = false;
  let serverChallenge = null;

  const next = () => {
    if (busy) return;
    const end = buffer.indexOf('\r\n\r\n');
    if (end < 0) return;
    const head = parseHead(buffer.subarray(0, end).toString('latin1'));
    if (process.env.NTLM_DEBUG) process.stderr.write(`ntlm: ${head.method} ${head.target} auth=${(head.headers['proxy-authorization'] || '').slice(0, 30)}\n`);
    const bodyLength = Number(head.headers['content-length'] || 0);
    if (buffer.length < end + 4 + bodyLength) return;
    const body = buffer.subarray(end + 4, end + 4 + bodyLength);
    buffer = buffer.subarray(end + 4 + bodyLength);

    if (head.target === '/ntlm-stats') {
      const text = JSON.stringify(stats);
      socket.write(`HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: ${text.length}\r\n\r\n${text}`);
      return next();
    }
    if (!authenticated) {
      const auth = head.headers['proxy-authorization'] || '';
      const token = auth.startsWith('NTLM ') ? Buffer.from(auth.slice(5), 'base64') : Buffer.alloc(0);
      const type = messageType(token);
      if (type === 1) {
        stats.challenges += 1;
        serverChallenge = crypto.randomBytes(8);
        challenge(socket, 'NTLM ' + challengeMessage(serverChallenge).toString('base64'), true);
        return next();
      }
      if (type === 3 && serverChallenge && verifyAuthenticate(token, serverChallenge)) {
        stats.handshakes += 1;
        authenticated = true;
      } else {
        if (type === 3) stats.refusals += 1;
        serverChallenge = null;
        challenge(socket, 'NTLM', true);
        return next();
      }
    }
    if (head.method === 'CONNECT') {
      const [host, port] = head.target.split(':');
      busy = true;
      const upstream = net.connect(Number(port), host, () => {
        stats.tunnels += 1;
        socket.write('HTTP/1.1 200 Connection Established\r\n\r\n');
        if (buffer.length) upstream.write(buffer);
        buffer = Buffer.alloc(0);
        socket.removeAllListeners('data');
        socket.pipe(upstream);
        upstream.pipe(socket);
      });
      upstream.on('error', () => socket.destroy());
      socket.on('close', () => upstream.destroy());
      return;
    }
    let target;
    try {
      target = new URL(head.target);
    } catch (e) {
      socket.end('HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n');
      return;
    }
    busy = true;
    stats.requests += 1;
    const headers = { ...head.headers };
    delete headers['proxy-authorization'];
    delete headers['proxy-connection'];
    const upstream = http.request(
      { host: target.hostname, port: target.port, path: target.pathname + target.search, method: head.method, headers },
      (answer) => {
        const chunks = [];
        answer.on('data', (chunk) => chunks.push(chunk));
        answer.on('end', () => {
          const content = Buffer.concat(chunks);
          let out = `HTTP/1.1 ${answer.statusCode} ${http.STATUS_CODES[answer.statusCode] || ''}\r\n`;
          for (const [name, value] of Object.entries(answer.headers)) {
            if (['transfer-encoding', 'content-length', 'connection', 'keep-alive'].includes(name)) continue;
            for (const one of [].concat(value)) out += `${name}: ${one}\r\n`;
          }
          out += `Content-Length: ${content.length}\r\nConnection: keep-alive\r\n\r\n`;
          socket.write(Buffer.concat([Buffer.from(out, 'latin1'), content]));
          busy = false;
          next();
        });
      });
    upstream.on('error', () => socket.end('HTTP/1.1 502 Bad Gateway\r\nContent-Length: 0\r\n\r\n'));
    upstream.end(body);
  };

  socket.on('data', (chunk) => {
    buffer = Buffer.concat([buffer, chunk]);
    next();
  });
  socket.on('error', () => {});
}

function start(port, ready) {
  const server = net.createServer(handleConnection);
  server.listen(port, '127.0.0.1', ready);
  return server;
}

module.exports = { start, md4, USER, PASSWORD };
