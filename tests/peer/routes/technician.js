'use strict';
// The scripted technician of the demo and of its integration test: the back end's answers for one session code
// and a technician on that session's namespace who greets the customer, waits for the customer's chat line and
// answers it, asks for remote control, watches the screen tiles arrive, clicks once and ends the meeting. Its side of the story
// goes to standard output, one line a step ("technician | ..."), after the peer's line with the ports.
//
// Options:
//   --technician-code <code>       enables the technician; the session code the client must send
//   --technician-click <x>,<y>     where the click goes, in the streamed screen's pixels (default 100,100)
//   --technician-step-ms <ms>      how long each step waits for the client before it is given up (default 30000)
//   --technician-socket tls|plain  the session's endpoint: the TLS server (default) or the plain one
//   --technician-script road|hold|restart  road (default): the demo's script above; hold: after the join the
//                                  technician joins the room under its name and then acts only when told
//                                  through POST /technician/do, and never ends the meeting by itself;
//                                  restart: see below
//   --technician-blocked <exts>    the file types the session refuses to upload, as the support data's
//                                  comma-separated list (default none)
//   --key-pieces <hex>,<hex>       the key pieces the discovery answer is secured with (see signed_requests.js)
//   --technician-state <file>      keeps the session (its id and tokens) in this file, so that a peer started
//                                  again with the same file serves the same session: a client that lost its
//                                  connection comes back into it with its reconnect token
//                                  restart: the first life waits for the join and the screen's tiles, then
//                                  holds the session until the test kills the peer; the next life (the state
//                                  file exists) takes the client back only with the first life's reconnect
//                                  token, greets the customer, waits for a chat line back and for the tiles
//                                  again, and ends the meeting
//   --technician-rest-delay-ms <ms>  every answer of the discovery and the stream start comes this much later
//   --technician-rest-garbage <kind> the discovery answers 200 with a body that is no secured answer: bytes
//                                  (random bytes), json (valid JSON of another shape), half (the secured answer
//                                  cut in the middle), empty (no body)
//   --technician-ack-delay-ms <ms> every acknowledgement to the client's events comes this much later
//   --technician-recording         the discovery turns the session's recording on (summaryEnabled)
//   --technician-soak-chat-ms <ms> with the hold script: a chat line to the client every <ms> until the end
//   --technician-flood <count>     instead of the demo's story: once the client joined and fetched the grants for
//                                  the first technician, <count> chat messages of 1 KB in one burst (every tenth of
//                                  a type the client does not know), then a second technician joins the room; the
//                                  meeting ends on GET /technician/finish
//
// Routes (matched by the end of the path, like routes/backend.js, which they take over for this one code):
//   POST .../support/connectsecure  the secured discovery answer when the body carries the code and the trace
//                                   header signs it; 401 for a bad signature, 404 for another code
//   POST .../startSupportStream     the support data, when the body carries the host token of the discovery;
//                                   sent to the session's endpoint, so over plain HTTP with --technician-socket plain
//   POST .../support/clientLog      the client's log uploads: 200, counted
// Control paths:
//   GET /technician/report   what the technician saw: {steps: [{step, ok, at, detail}], join, joins, chat (its
//                            two lines, the client's line, whether it answered), greeted, tiles, grant, click,
//                            requests, state, streamChanges, transcript, done, life}; `joins` holds every join payload of
//                            this life, `life` is 1, or 2 and more once restarted with the state; `state` the
//                            room's shared state as the client set it, `streamChanges` each pause and resume
//   GET /technician/secrets  the secrets of this run (code, tokens), for the log checks of the test
//   POST /technician/do      one step of the technician, as JSON: {"action": "chat", "text": ...},
//                            {"action": "offerFiles", "files": [{"name", "size"}, ...]} (one offer of all),
//                            {"action": "requestControl"}, {"action": "end"},
//                            {"action": "garbage", "rounds": N} (N times: frames that are no Socket.IO on the
//                            session's namespace and channel items of the wrong shape; WebSocket only);
//                            200 once sent to the client, 409 while no client is in the session
//   The report's `chatLines` holds every chat line of the client, in order, in every script.
// Every upload the client sends (routes/files.js) is listed to the client on the files channel as the
// customer's ("host") file, as the session server does; the report's `uploadsListed` names them.

const crypto = require('crypto');
const fs = require('fs');
const shared = require('../signed_requests');
const files = require('./files');

const code = shared.option('--technician-code');
const enabled = code !== '';
const stateFile = shared.option('--technician-state');
const scriptName = shared.option('--technician-script') || 'road';
const holding = scriptName === 'hold';
const blockedTypes = shared.option('--technician-blocked');
const stepMs = Number(shared.option('--technician-step-ms') || 30000);
const click = (shared.option('--technician-click') || '100,100').split(',').map(Number);
const floodCount = Number(shared.option('--technician-flood') || 0);
const restDelayMs = Number(shared.option('--technician-rest-delay-ms') || 0);
const restGarbage = shared.option('--technician-rest-garbage');
const ackDelayMs = Number(shared.option('--technician-ack-delay-ms') || 0);
const recording = process.argv.includes('--technician-recording');
const soakChatMs = Number(shared.option('--technician-soak-chat-ms') || 0);

const TECHNICIAN_ID = 'tech-1';
const TECHNICIAN_NAME = 'Ada Technician';
const GREETING = 'Hello, this is Ada from support. Could you type a line back?';
const REPLY = 'Thank you, I can read you. Let me look at the printer.';
const CUSTOMER_ID = 'host-1';
const CUSTOMER_NAME = 'Customer';

function randomToken(prefix) {
  return prefix + crypto.randomBytes(12).toString('hex');
}

// Fresh for every run, so a log check finds these exact values only where they leaked. With a state file, the
// first life writes them and every later life reads them back (and counts itself).
function loadSecrets() {
  const fresh = {
    code,
    // Not "s-...": those namespaces belong to routes/session.js, whose handlers would answer the client first.
    sessionId: 'demo-' + crypto.randomBytes(4).toString('hex'),
    discoveryHostToken: randomToken('HT-'),
    streamHostToken: randomToken('HS-'),
    reconnectToken: randomToken('RT-'),
    life: 1,
  };
  if (!enabled || !stateFile) return fresh;
  let kept = null;
  try {
    kept = JSON.parse(fs.readFileSync(stateFile, 'utf8'));
  } catch (e) {
    kept = null;
  }
  const state = kept && kept.code === code ? { ...kept, life: kept.life + 1 } : fresh;
  fs.writeFileSync(stateFile, JSON.stringify(state), { mode: 0o600 });
  return state;
}

const secrets = loadSecrets();
const life = secrets.life;
delete secrets.life;
const nsp = '/' + secrets.sessionId;

const report = {
  life,
  steps: [],
  join: null,
  joins: [],
  chat: { technician: GREETING, reply: REPLY, client: null, answered: false },
  chatLines: [],
  // Garbage sent on the session's socket (action "garbage"): rounds, and frames in all.
  garbage: { rounds: 0, frames: 0 },
  soakChats: 0,
  tiles: { frames: 0, keys: [], jpeg: 0, notJpeg: 0 },
  greeted: false,
  grant: null,
  click: null,
  // The room's shared state as the client set it (entry name -> value), and every change of its "stream"
  // entry ("paused", "broadcasting") in order.
  state: {},
  streamChanges: [],
  // The lines the client wrote into the session's transcript ("logTranscript" on "info_log"), in order.
  transcript: [],
  requests: [],
  logUploads: 0,
  uploadsListed: [],
  // The steps a test asked for (--technician-script hold).
  actions: [],
  done: false,
  // The flood: when its last message and the second technician were queued for the client, when all of it had
  // left this process, and when each "fetch" of the grants came from the client (milliseconds since 1970).
  flood: { count: floodCount, sentAt: null, viewerAt: null, drainedAt: null, grantFetches: [] },
};

function say(text) {
  process.stdout.write(`technician | ${text}\n`);
}

function step(name, ok, detail) {
  report.steps.push({ step: name, ok, at: Date.now(), detail: detail || '' });
  say(`${ok ? '✓' : '✗'} ${name}${detail ? ': ' + detail : ''}`);
}

// ---- REST --------------------------------------------------------------------------------------------------

let socketEndpoint = '';

function discoveryAnswer() {
  return {
    pin: Number(code) || 0,
    sessionfeatures: {
      screenshot: true, privacycurtain: true, auto_close_file_retention: '', laserpointer: true, chat: true,
      filetransfer: 'full', remotecontrol: true, show_license_agreement: false, focusonchat: false,
      record_opt_out_allowed: false,
    },
    settings: { startwithrc: false, recording: false },
    summaryEnabled: recording,
    validation: {
      enabled: false, eku_filter: '', private_key_filter: false, issuing_certificate2: '',
      issuing_certificate3: '', reject_expired_date: false,
    },
    servers: { support: { endpoint: socketEndpoint } },
    hostAuthToken: secrets.discoveryHostToken,
    id: secrets.sessionId,
    OrganizationId: 1,
    userDescription: TECHNICIAN_NAME,
  };
}

function supportData() {
  return {
    message: null,
    settings: { recording: false },
    meeting_start_time: Date.now(),
    hostAuthToken: secrets.streamHostToken,
    userDescription: TECHNICIAN_NAME,
    config: {
      sessionfeatures: {
        auto_close_duration: 0, filetransfer: 'full', auto_close_file_retention: 'keep', select_screen_policy: 'agent', remotecontrol: true, chat: true, focusonchat: false, laserpointer: true,
        privacycurtain: true, recording_options_enabled: 0,
      },
      ...(blockedTypes ? { filetransfer: { blacklist: blockedTypes } } : {}),
    },
  };
}

function reply(res, status, text) {
  res.writeHead(status, { 'Content-Type': 'application/json' });
  res.end(text);
}

// A discovery answer that is not what the client asked for, of the kind --technician-rest-garbage names.
function garbageAnswer(secured) {
  if (restGarbage === 'bytes') return crypto.randomBytes(4096);
  if (restGarbage === 'json') return JSON.stringify([{ pin: 'x', servers: 7 }, null]);
  if (restGarbage === 'half') return secured.slice(0, Math.floor(secured.length / 2));
  return '';
}

function discovery(req, res, body) {
  let sent = null;
  try {
    sent = JSON.parse(body.toString('utf8'));
  } catch (e) {
    sent = null;
  }
  const trace = req.headers['x-debug-trace-id'];
  const key = shared.keyTextFrom('--key-pieces');
  if (!shared.signatureValid(key, trace, body)) {
    step('discovery', false, 'the request is not signed with the demo key');
    reply(res, 401, JSON.stringify({ description: 'bad signature' }));
    return;
  }
  if (!sent || sent.code !== code) {
    reply(res, 404, JSON.stringify({ description: 'unknown code' }));
    return;
  }
  if (restGarbage) {
    step('discovery', true, `answered with garbage (${restGarbage})`);
    reply(res, 200, garbageAnswer(shared.secure(key, JSON.stringify(discoveryAnswer()), trace)));
    return;
  }
  step('discovery', true, `code answered with session ${secrets.sessionId}`);
  reply(res, 200, shared.secure(key, JSON.stringify(discoveryAnswer()), trace));
}

function startStream(req, res, body) {
  const text = body.toString('utf8');
  if (!text.includes(secrets.discoveryHostToken)) {
    step('start stream', false, 'the request does not carry the host token of the discovery');
    reply(res, 403, JSON.stringify({ description: 'unknown host token' }));
    return;
  }
  step('start stream', true, 'support data sent');
  reply(res, 200, JSON.stringify(supportData()));
}

// Frames on the session's namespace that are no valid Socket.IO, or valid events whose channel items have the
// wrong shape: the client must log and drop each and go on with the session.
function garbageFrames() {
  const n = nsp;
  return [
    `42${n},["pub","chat",{`,                     // broken JSON
    `42${n},{"not":"an array"}`,                  // event data that is no array
    `42${n},`,                                    // event without data
    `49${n},["bad type"]`,                        // unknown packet type
    `45${n},x-["pub"]`,                           // binary event whose attachment count is no number
    `42${n},["pub"]`,                             // an item without channel
    `42${n},["pub",7,{"value":1}]`,               // a channel that is no text
    `42${n},["pub","chat",{"ts":"soon","value":[1,2]}]`,
    `42${n},["pub","chat",{"ts":1,"value":{"message":{"deep":["x"]},"mid":5,"type":"message"}},"k"]`,
    `42${n},["pub","viewers",{"value":"nobody"},"v"]`,
    `42${n},["pub","permission_requests",{"value":["remote-control"],"s":{}},"p"]`,
    `42${n},["pub","files",{"f":{"ts":"x","value":{"name":7,"size":"big"}}}]`,
    `42${n},["pub","rc",{"value":{"ev":"mousemove","x":"left","y":null}},"k"]`,
    `42${n},["pub","streamsettings",{"webrtcEligible":"maybe"}]`,
    `42${n},["pub","whiteboard",{"value":{"paths":"none"}},"w"]`,
    `42${n},["pub","roomsettings",[{"x":1}]]`,
    `42${n},["pub","host_commands",{"value":{"command":17}},"h"]`,
    `42${n},["pub","no such channel",{"value":1},"z"]`,
    `42${n},["unknown-event",{"why":[]}]`,
    `42${n},["${'e'.repeat(10000)}"]`,
  ];
}

function sendGarbage(rounds) {
  if (!current || current.conn.transport.name !== 'websocket') return false;
  const ws = current.conn.transport.socket;
  const frames = garbageFrames();
  for (let round = 0; round < rounds; round += 1) {
    for (const frame of frames) ws.send(frame);
    report.garbage.frames += frames.length;
  }
  report.garbage.rounds += rounds;
  return true;
}

// One step asked for by a test: sent to the client now.
function act(step) {
  if (!current) return false;
  if (step.action === 'chat') {
    sayInChat(String(step.text || ''));
  } else if (step.action === 'offerFiles') {
    const now = Date.now();
    const entries = {};
    (step.files || []).forEach((file, index) => {
      entries[`f-${now}-${index}`] = {
        ts: now + index,
        value: {
          mimetype: 'application/octet-stream', name: String(file.name), size: Number(file.size) || 0,
          upload_time: now + index, uploader: { id: TECHNICIAN_ID, name: TECHNICIAN_NAME, type: 'agent' },
        },
      };
    });
    publish('files', entries);
  } else if (step.action === 'requestControl') {
    publish('permission_requests', { value: 'remote-control', s: TECHNICIAN_ID, ts: Date.now() }, TECHNICIAN_ID);
  } else if (step.action === 'end') {
    current.emit('termination-started');
    current.emit('terminate');
  } else if (step.action === 'garbage') {
    if (!sendGarbage(Number(step.rounds) || 1)) return false;
  } else {
    return false;
  }
  step.at = Date.now();
  report.actions.push(step);
  say(`${step.action} (asked by the test)`);
  return true;
}

function control(req, res) {
  const url = new URL(req.url, 'http://peer');
  if (url.pathname === '/technician/do' && req.method === 'POST') {
    shared.readBody(req, (body) => {
      let step = null;
      try {
        step = JSON.parse(body.toString('utf8'));
      } catch (e) {
        step = null;
      }
      const done = step && typeof step === 'object' && act(step);
      res.writeHead(done ? 200 : 409, { 'Content-Type': 'application/json' });
      res.end(JSON.stringify({ done: Boolean(done) }));
    });
    return true;
  }
  if (url.pathname === '/technician/report') {
    res.setHeader('Content-Type', 'application/json');
    res.end(JSON.stringify(report));
    return true;
  }
  if (url.pathname === '/technician/finish') {
    signal('finish', true);
    res.setHeader('Content-Type', 'application/json');
    res.end('{}');
    return true;
  }
  if (url.pathname === '/technician/secrets') {
    res.setHeader('Content-Type', 'application/json');
    res.end(JSON.stringify(secrets));
    return true;
  }
  return false;
}

function handle(req, res, info) {
  if (!enabled) return false;
  const url = new URL(req.url, 'http://peer');
  if (url.pathname.startsWith('/technician/')) return control(req, res);
  const route = ['support/connectsecure', 'startSupportStream', 'support/clientLog']
    .find((r) => url.pathname.endsWith('/' + r));
  if (!route) return false;
  shared.readBody(req, (body) => {
    // The client's log uploads are taken and counted, not kept.
    if (route === 'support/clientLog') {
      report.logUploads += 1;
      reply(res, 200, '{}');
      return;
    }
    report.requests.push({ route, tls: info.tls });
    // The stream starts at the session's endpoint: plain only when the technician's session is told to be.
    const plainAllowed = route === 'startSupportStream' && !socketEndpoint.startsWith('https:');
    if (!info.tls && !plainAllowed) {
      reply(res, 403, JSON.stringify({ description: 'HTTPS only' }));
      return;
    }
    const answer = () => {
      if (route === 'support/connectsecure') discovery(req, res, body);
      else startStream(req, res, body);
    };
    if (restDelayMs > 0) setTimeout(answer, restDelayMs);
    else answer();
  });
  return true;
}

// ---- the session ---------------------------------------------------------------------------------------------

function splitAck(args) {
  const ack = typeof args[args.length - 1] === 'function' ? args.pop() : null;
  return [args, ack];
}

function isJpeg(raw) {
  return Buffer.isBuffer(raw) && raw.length > 3 && raw[0] === 0xff && raw[1] === 0xd8 && raw[2] === 0xff;
}

// One waiter per kind of client message; the script awaits them in order, each for at most `stepMs`.
const waiters = new Map();
const arrived = new Map();

function signal(kind, value) {
  if (!arrived.has(kind)) arrived.set(kind, value);
  const waiter = waiters.get(kind);
  if (waiter) {
    waiters.delete(kind);
    waiter(value);
  }
}

function waitFor(kind) {
  if (arrived.has(kind)) return Promise.resolve(arrived.get(kind));
  return new Promise((resolve) => {
    const timer = setTimeout(() => {
      waiters.delete(kind);
      resolve(undefined);
    }, stepMs);
    waiters.set(kind, (value) => {
      clearTimeout(timer);
      resolve(value);
    });
  });
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let current = null;  // the client's socket
let scriptStarted = false;

function publish(channel, item, key) {
  if (current) current.emit('pub', channel, item, key);
}

// One chat message in the wire form of the chat channel: every key present, the author's kind "agent" (the
// technician) or "host" (the customer).
let chatCount = 0;
function sayInChat(text, author) {
  const now = Date.now();
  const mid = `m-${now}-${++chatCount}`;
  const host = author === 'host';
  publish('chat', {
    ts: now,
    value: {
      company: 'Orvanta Demo', guest: false, message: text, mid, name: host ? CUSTOMER_NAME : TECHNICIAN_NAME,
      sender_id: host ? CUSTOMER_ID : TECHNICIAN_ID, ts: now, type: host ? 'host' : 'agent',
    },
  }, mid);
}

// The customer's uploads are listed on the files channel as the session server lists them: one new entry whose
// uploader is the customer ("host"), published while the upload is handled.
files.onUpload((file) => {
  if (!enabled || !current) return;
  const now = Date.now();
  publish('files', {
    [`u-${now}`]: {
      ts: now,
      value: {
        mimetype: 'application/octet-stream', name: file.name, size: file.size, upload_time: now,
        uploader: { id: CUSTOMER_ID, name: CUSTOMER_NAME, type: 'host' },
      },
    },
  });
  report.uploadsListed.push(file.name);
});

// What the room holds for a channel when the client subscribes. The technician takes no part in WebRTC
// signalling, so the stream settings declare the session not eligible for it: the screen comes as JPEG tiles.
function sharedDataOf(channel) {
  if (channel === 'streamsettings') return { webrtcEligible: { value: 0 } };
  if (channel === 'state') return { ...roomState };
  return {};
}

// The room's shared state (channel "state"), entry by entry as the service keeps it: {value, ts, s}.
const roomState = {};

// A request-set on "state": the service keeps the values and tells the whole room, the client that set them
// included (the client pauses or resumes only once the room says the stream is paused or broadcasting). A
// request-set carries [key, value, time stamp, source] or, without a key, [values, time stamp, source].
function setRoomState(items, source) {
  let entries = null;
  if (items.length === 4 && typeof items[0] === 'string') {
    entries = { [items[0]]: items[1] };
  } else if (items.length === 3 && items[0] && typeof items[0] === 'object' && !Array.isArray(items[0])) {
    entries = items[0];
  }
  if (!entries) {
    say(`state: a request-set of an unknown shape: ${JSON.stringify(items).slice(0, 200)}`);
    return;
  }
  const ts = Date.now();
  const changed = {};
  for (const [name, value] of Object.entries(entries)) {
    changed[name] = { value, ts, s: source };
    roomState[name] = changed[name];
  }
  report.state = Object.fromEntries(Object.entries(roomState).map(([name, entry]) => [name, entry.value]));
  if ('stream' in entries) {
    report.streamChanges.push({ stream: entries.stream, at: ts });
    say(`the client's stream is ${entries.stream}`);
  }
  publish('state', changed);
}

function onClientEvent(socket, event, args, ack) {
  if (event === 'child-connect') {
    const payload = args[0] || {};
    report.join = payload;
    report.joins.push(payload);
    const hostOk = payload.host_auth_token === secrets.discoveryHostToken ||
      payload.host_auth_token === secrets.streamHostToken;
    // A restarted service knows the client only by the reconnect token its first life handed out.
    const tokenOk = life === 1 ? hostOk : hostOk && payload.reconnect_token === secrets.reconnectToken;
    if (ack) ack({ success: tokenOk ? 1 : 0, reconnect_token: secrets.reconnectToken, id: socket.id });
    if (life === 1) {
      step('join', tokenOk, tokenOk ? 'the client joined with the host token' : 'unknown host token');
    } else {
      step('rejoin', tokenOk, tokenOk ? 'the client came back with the reconnect token of the first life'
        : 'the rejoin does not carry the reconnect token this session handed out');
    }
    if (tokenOk) signal('joined', payload);
    return;
  }
  if (event === 'child-subscribe') {
    if (ack) ack(null, { options: { syncmode: 'full' }, sharedData: sharedDataOf(args[0]) });
    if (args[0] === 'chat') signal('subscribed', true);
    return;
  }
  if (ack) ack({ ok: true });
  if (event === 'fetch' && args[0] === 'permission_grants') {
    report.flood.grantFetches.push(Date.now());
    signal('grants fetched', true);
  } else if (event === 'command' && args[0] === 'chat' && args[1] === 'message') {
    // The service puts every line into the room, the customer's own too (as the host's).
    sayInChat(String(args[2]), 'host');
    report.chatLines.push(String(args[2]));
    signal('chat', String(args[2]));
  } else if (event === 'command' && args[0] === 'permission_grants' && args[1] === 'grant') {
    signal('grant', args[2]);
    // Waiting for the test, the technician takes what was granted at once, as the road's script does.
    if (holding && args[2] && args[2].operation === 'remote-control') {
      report.grant = args[2];
      publish('permission_grants', { value: { 'remote-control': 1 } }, TECHNICIAN_ID);
    }
  } else if (event === 'command' && args[0] === 'info_log' && args[1] === 'logTranscript') {
    report.transcript.push(String(args[2]));
    say(`transcript: ${String(args[2])}`);
  } else if (event === 'request-set' && args[0] === 'state') {
    setRoomState(Array.isArray(args[1]) ? args[1] : [], socket.id);
  } else if (event === 'request-set' && args[0] === 'tiles_binary') {
    // A request-set without a key carries [value, time stamp, source]; the value is the map of tiles.
    const items = Array.isArray(args[1]) ? args[1] : [];
    const tiles = items[0] && typeof items[0] === 'object' && !Array.isArray(items[0]) ? items[0] : {};
    report.tiles.frames += 1;
    for (const [keyName, tile] of Object.entries(tiles)) {
      if (!report.tiles.keys.includes(keyName)) report.tiles.keys.push(keyName);
      if (tile && isJpeg(tile.raw)) report.tiles.jpeg += 1;
      else report.tiles.notJpeg += 1;
    }
    if (report.tiles.jpeg > 0) signal('tiles', true);
  }
}

// The technician's chat line to the customer.
function chat(message) {
  sayInChat(message);
  report.greeted = true;
  say(`chat to the client: "${message}"`);
}

// The restart script: see --technician-script.
async function runRestartScript() {
  const joined = await waitFor('joined');
  if (!joined) return;
  await waitFor('subscribed');
  publish('viewers', { value: { cid: TECHNICIAN_ID, name: TECHNICIAN_NAME } }, TECHNICIAN_ID);
  if (life === 1) {
    const tiles = await waitFor('tiles');
    step('tiles received', Boolean(tiles), tiles ? `${report.tiles.frames} frame(s)` : 'no tiles came');
    if (tiles) step('holding the session', true, 'waiting to be killed');
    return;
  }
  chat('Welcome back.');
  const line = await waitFor('chat');
  report.chat.client = line === undefined ? null : line;
  step('chat from the client', line !== undefined, line !== undefined ? `"${line}"` : 'no line came');
  const tiles = await waitFor('tiles');
  step('tiles received again', Boolean(tiles), tiles ? `${report.tiles.frames} frame(s)` : 'no tiles came');
  await sleep(500);
  say('ending the meeting');
  if (current) {
    current.emit('termination-started');
    current.emit('terminate');
  }
  report.done = true;
  step('meeting ended', true);
}

function chatItem(index, type, text) {
  const now = Date.now();
  const mid = `flood-${index}`;
  return {
    ts: now,
    value: {
      company: 'Orvanta Demo', guest: false, message: text, mid, name: TECHNICIAN_NAME, sender_id: TECHNICIAN_ID,
      ts: now, type,
    },
  };
}

// When everything queued for the client has left this process: the engine's buffer, the WebSocket's and the
// TLS socket's are empty. The client may still have that much to read as the kernel buffers hold; what came
// before was read by then. Null when the connection went away first.
async function waitForDrain() {
  for (;;) {
    const engine = current && current.conn;
    const ws = engine && engine.transport && engine.transport.socket;
    if (!engine || !ws) return null;
    if (engine.writeBuffer.length === 0 && engine.transport.writable && ws.bufferedAmount === 0) return Date.now();
    await sleep(2);
  }
}

// The hostile technician of the flood test: a burst of chat messages as fast as the socket takes them, then a
// second technician joins, whose arrival the client must answer with a fetch of the grants. The burst waits
// for the client's answer to the first technician's arrival, so that every fetch after the second one joined
// is an answer to it.
async function runFlood() {
  publish('viewers', { value: { cid: TECHNICIAN_ID, name: TECHNICIAN_NAME } }, TECHNICIAN_ID);
  const answered = await waitFor('grants fetched');
  step('first technician answered', Boolean(answered), answered ? 'the client fetched the grants' : 'no fetch came');
  const filler = 'x'.repeat(1000);
  for (let i = 0; i < floodCount; i += 1) {
    const type = i % 10 === 9 ? 'bogus' : 'agent';
    publish('chat', chatItem(i, type, `${i} ${filler}`), `flood-${i}`);
  }
  report.flood.sentAt = Date.now();
  step('flood sent', true, `${floodCount} chat messages`);
  publish('viewers', { value: { cid: 'tech-2', name: 'Bo Technician' } }, 'tech-2');
  report.flood.viewerAt = Date.now();
  waitForDrain().then((at) => { report.flood.drainedAt = at; });
  const line = await waitFor('chat');
  report.chat.client = line === undefined ? null : line;
  step('chat from the client', line !== undefined, line !== undefined ? `"${line}"` : 'no line came');
  await waitFor('finish');
  if (current) {
    current.emit('termination-started');
    current.emit('terminate');
  }
  report.done = true;
  step('meeting ended', true);
}

async function runScript() {
  if (scriptName === 'restart') {
    await runRestartScript();
    return;
  }
  const joined = await waitFor('joined');
  if (!joined) return;
  if (floodCount > 0) {
    await waitFor('subscribed');
    await runFlood();
    return;
  }
  await waitFor('subscribed');
  if (holding) {
    publish('viewers', { value: { cid: TECHNICIAN_ID, name: TECHNICIAN_NAME } }, TECHNICIAN_ID);
    say('in the room; waiting for the test');
    if (soakChatMs > 0) {
      const timer = setInterval(() => {
        if (!current) return;
        report.soakChats += 1;
        sayInChat(`Line ${report.soakChats} of a long session.`);
      }, soakChatMs);
      timer.unref();
    }
    return;
  }
  // The technician is in the room under a name, then greets the customer.
  publish('viewers', { value: { cid: TECHNICIAN_ID, name: TECHNICIAN_NAME } }, TECHNICIAN_ID);
  chat(GREETING);

  const line = await waitFor('chat');
  report.chat.client = line === undefined ? null : line;
  step('chat from the client', line !== undefined, line !== undefined ? `"${line}"` : 'no line came');
  if (line !== undefined) {
    sayInChat(REPLY);
    report.chat.answered = true;
    say(`chat to the client: "${REPLY}"`);
  }

  publish('permission_requests', { value: 'remote-control', s: TECHNICIAN_ID, ts: Date.now() }, TECHNICIAN_ID);
  say('asked for remote control');
  const grant = await waitFor('grant');
  report.grant = grant === undefined ? null : grant;
  const granted = Boolean(grant && grant.operation === 'remote-control');
  step('remote control granted', granted, granted ? `for ${grant.cid}` : 'no grant came');
  if (granted) publish('permission_grants', { value: { 'remote-control': 1 } }, TECHNICIAN_ID);

  const tiles = await waitFor('tiles');
  step('tiles received', Boolean(tiles),
    tiles ? `${report.tiles.frames} frame(s), tiles ${report.tiles.keys.slice(0, 6).join(' ')}` +
      `${report.tiles.keys.length > 6 ? ' …' : ''}, all JPEG: ${report.tiles.notJpeg === 0}` : 'no tiles came');

  if (granted) {
    // The client starts remote control once it sees the grant confirmed; input that comes before is dropped.
    // A person needs longer than this to move the mouse after the grant shows.
    await sleep(1000);
    const [x, y] = click;
    publish('rc', { value: { ev: 'mousemove', x, y } }, 'k');
    publish('rc', { value: { ev: 'leftmousedown', x, y } }, 'k');
    publish('rc', { value: { ev: 'leftmouseup', x, y } }, 'k');
    report.click = { x, y, at: Date.now() };
    say(`clicked at ${x},${y}`);
    // Gives the injection time before the session goes away.
    await sleep(1500);
  }

  await sleep(500);
  say('ending the meeting');
  if (current) {
    current.emit('termination-started');
    current.emit('terminate');
  }
  report.done = true;
  step('meeting ended', true);
}

function attach(server) {
  if (!enabled) return;
  // The client names its namespace after the session: by the discovery's id or by the code it joined with.
  for (const name of [nsp, '/' + code]) server.of(name).on('connection', onConnection);
}

function onConnection(socket) {
  current = socket;
  say(`client connected to its session's namespace`);
  socket.onAny((event, ...raw) => {
    const [args, ack] = splitAck(raw);
    const later = ack && ackDelayMs > 0 ? (...answer) => setTimeout(() => ack(...answer), ackDelayMs) : ack;
    onClientEvent(socket, event, args, later);
  });
  socket.on('disconnect', (reason) => say(`client left (${reason})`));
  if (!scriptStarted) {
    scriptStarted = true;
    runScript().catch((error) => step('script', false, String(error)));
  }
}

// The address the discovery answer sends the client to, known once the TLS server listens.
function setSocketEndpoint(url) {
  socketEndpoint = url;
}

module.exports = { handle, attach, setSocketEndpoint, enabled };
