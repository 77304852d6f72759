'use strict';

// What the test back ends share for the clients' signed and secured requests: the key from the two key pieces
// given on the command line, request bodies and raw headers, the hourly signature check and the secured answer.

const crypto = require('crypto');

function option(name) {
  const index = process.argv.indexOf(name);
  return index >= 0 && index + 1 < process.argv.length ? process.argv[index + 1] : '';
}

// The key text of the pieces given as `<option> <hex>,<hex>`: the byte-wise exclusive-or of the two pieces as
// lower-case hex; its 32 characters are the key. Null without two 32-digit pieces.
function keyTextFrom(optionName) {
  const pieces = option(optionName).split(',');
  if (pieces.length !== 2 || pieces[0].length !== 32 || pieces[1].length !== 32) return null;
  const a = Buffer.from(pieces[0], 'hex');
  const b = Buffer.from(pieces[1], 'hex');
  const out = Buffer.alloc(16);
  for (let i = 0; i < 16; i += 1) out[i] = a[i] ^ b[i];
  return out.toString('hex');
}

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

// Whether the 163-character trace header signs `body` under `key` for this hour or the one before.
function signatureValid(key, header, body) {
  if (!key || typeof header !== 'string' || header.length !== 163) return false;
  const hour = Math.floor(Date.now() / 3600000);
  return [hour, hour - 1].some((h) => {
    const digest = crypto.createHmac('sha512', Buffer.from(key, 'latin1'))
      .update(Buffer.concat([body, Buffer.from('.' + h)])).digest('hex');
    return header.slice(0, 130) === digest[0] + '-' + digest.slice(1, 9) + '-' + digest.slice(9);
  });
}

// `text` secured for the request whose trace header carries the vector (zeros without one).
function secure(key, text, traceHeader) {
  const iv = typeof traceHeader === 'string' && traceHeader.length === 163
    ? Buffer.from(traceHeader.slice(131), 'hex') : Buffer.alloc(16);
  const cipher = crypto.createCipheriv('aes-256-cbc', Buffer.from(key || '', 'latin1'), iv);
  return Buffer.concat([cipher.update(Buffer.from(text, 'utf8')), cipher.final()]).toString('base64');
}

module.exports = { option, keyTextFrom, readBody, headerPairs, signatureValid, secure };
