'use strict';
// PAC files for the proxy-resolution tests, under /pac/:
//   good.pac   DIRECT for hosts under ".direct.test", else "PROXY pac-proxy.test:3128; DIRECT"
//   missing.pac  404 whose error page is itself a valid script (a client must not evaluate it)
//   loop.pac   FindProxyForURL never returns
//   alloc.pac  FindProxyForURL allocates without end
//   loopback-proxy.pac?port=N  "PROXY 127.0.0.1:N" for every target (a test's own local proxy)

const SCRIPTS = {
  'good.pac': `function FindProxyForURL(url, host) {
  if (dnsDomainIs(host, ".direct.test") || isPlainHostName(host)) return "DIRECT";
  return "PROXY pac-proxy.test:3128; DIRECT";
}`,
  'loop.pac': 'function FindProxyForURL(url, host) { for (;;) {} }',
  'alloc.pac': `function FindProxyForURL(url, host) {
  var kept = [];
  for (;;) kept.push(new Array(100000).join("x") + kept.length);
}`,
};

const ERROR_PAGE = 'function FindProxyForURL(url, host) { return "PROXY error-page.test:1"; }';

function handle(req, res) {
  if (!req.url.startsWith('/pac/')) return false;
  const [name, query] = req.url.slice('/pac/'.length).split('?');
  const port = new URLSearchParams(query || '').get('port');
  if (name === 'loopback-proxy.pac' && /^[0-9]{1,5}$/.test(port || '')) {
    res.writeHead(200, { 'Content-Type': 'application/x-ns-proxy-autoconfig' });
    res.end(`function FindProxyForURL(url, host) { return "PROXY 127.0.0.1:${port}"; }`);
    return true;
  }
  const script = SCRIPTS[name];
  if (script === undefined) {
    res.writeHead(404, { 'Content-Type': 'application/x-ns-proxy-autoconfig' });
    res.end(ERROR_PAGE);
    return true;
  }
  res.writeHead(200, { 'Content-Type': 'application/x-ns-proxy-autoconfig' });
  res.end(script);
  return true;
}

module.exports = { handle };
