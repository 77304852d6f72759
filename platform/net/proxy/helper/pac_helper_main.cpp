// Evaluates a PAC script: reads the target URL (first line), the target host (second line) and the script (the
// rest) from standard input, calls FindProxyForURL(url, host) and writes the returned text to standard output.
// The script gets the standard PAC helper functions and nothing else: no file, network or process access beyond
// the DNS lookups of dnsResolve and the interface list of myIpAddress. Allocations past --memory-limit bytes
// fail. Exit codes: 0 answered, 1 bad input, 2 script error, 3 out of memory or a fatal engine error.

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <duktape.h>

namespace {

// The standard PAC helper functions that need no system access, in JavaScript.
constexpr const char* kPrelude = R"JS(
function isPlainHostName(host) { return String(host).indexOf('.') < 0; }
function dnsDomainIs(host, domain) {
  host = String(host); domain = String(domain);
  return host.length >= domain.length && host.substring(host.length - domain.length) === domain;
}
function localHostOrDomainIs(host, hostdom) {
  host = String(host); hostdom = String(hostdom);
  return host === hostdom || hostdom.lastIndexOf(host + '.', 0) === 0;
}
function isResolvable(host) { return dnsResolve(host) !== null; }
function dnsDomainLevels(host) { return String(host).split('.').length - 1; }
function convert_addr(ipchars) {
  var b = String(ipchars).split('.');
  return (((b[0] & 0xff) << 24) | ((b[1] & 0xff) << 16) | ((b[2] & 0xff) << 8) | (b[3] & 0xff)) >>> 0;
}
function isInNet(ipaddr, pattern, maskstr) {
  var parts = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/.exec(String(ipaddr));
  if (parts === null) {
    ipaddr = dnsResolve(ipaddr);
    if (ipaddr === null) return false;
  } else if (parts[1] > 255 || parts[2] > 255 || parts[3] > 255 || parts[4] > 255) {
    return false;
  }
  var mask = convert_addr(maskstr);
  return ((convert_addr(ipaddr) & mask) >>> 0) === ((convert_addr(pattern) & mask) >>> 0);
}
function shExpMatch(url, pattern) {
  pattern = String(pattern).replace(/[.+^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '.*').replace(/\?/g, '.');
  return new RegExp('^' + pattern + '$').test(String(url));
}
var __days = ['SUN', 'MON', 'TUE', 'WED', 'THU', 'FRI', 'SAT'];
var __months = ['JAN', 'FEB', 'MAR', 'APR', 'MAY', 'JUN', 'JUL', 'AUG', 'SEP', 'OCT', 'NOV', 'DEC'];
function __gmt(args) { return args.length > 0 && args[args.length - 1] === 'GMT'; }
function weekdayRange() {
  var gmt = __gmt(arguments), n = arguments.length - (gmt ? 1 : 0);
  var now = new Date(), today = gmt ? now.getUTCDay() : now.getDay();
  var from = __days.indexOf(arguments[0]), to = n > 1 ? __days.indexOf(arguments[1]) : from;
  if (from < 0 || to < 0) return false;
  return from <= to ? (from <= today && today <= to) : (today >= from || today <= to);
}
function dateRange() {
  var gmt = __gmt(arguments), n = arguments.length - (gmt ? 1 : 0), args = [];
  for (var i = 0; i < n; i++) args.push(arguments[i]);
  var now = new Date();
  var d = gmt ? now.getUTCDate() : now.getDate(), m = gmt ? now.getUTCMonth() : now.getMonth(),
      y = gmt ? now.getUTCFullYear() : now.getFullYear();
  function value(x) {
    if (typeof x === 'string') return { month: __months.indexOf(x) };
    return x > 31 ? { year: x } : { day: x };
  }
  var vals = args.map(value);
  function key(v, def) {
    return [v.year !== undefined ? v.year : def.year, v.month !== undefined ? v.month : def.month,
            v.day !== undefined ? v.day : def.day];
  }
  function cmp(a, b) { for (var i = 0; i < 3; i++) { if (a[i] !== b[i]) return a[i] < b[i] ? -1 : 1; } return 0; }
  var half = vals.length > 1 ? vals.length / 2 : 1;
  var lo = {}, hi = {};
  for (var j = 0; j < half; j++) { for (var k in vals[j]) lo[k] = vals[j][k]; }
  for (var l = vals.length > 1 ? half : 0; l < vals.length; l++) { for (var q in vals[l]) hi[q] = vals[l][q]; }
  var today = { year: y, month: m, day: d };
  var a = key(lo, today), b = key(hi, today), t = [y, m, d];
  if (lo.year === undefined) { a[0] = y; b[0] = y; }
  if (lo.month === undefined && lo.year === undefined) { a[1] = m; b[1] = m; }
  if (cmp(a, b) <= 0) return cmp(a, t) <= 0 && cmp(t, b) <= 0;
  return cmp(a, t) <= 0 || cmp(t, b) <= 0;
}
function timeRange() {
  var gmt = __gmt(arguments), n = arguments.length - (gmt ? 1 : 0), a = [];
  for (var i = 0; i < n; i++) a.push(Number(arguments[i]));
  var now = new Date();
  var h = gmt ? now.getUTCHours() : now.getHours(), mi = gmt ? now.getUTCMinutes() : now.getMinutes(),
      s = gmt ? now.getUTCSeconds() : now.getSeconds();
  var t = h * 3600 + mi * 60 + s, from, to;
  if (n === 1) { from = a[0] * 3600; to = from + 3599; }
  else if (n === 2) { from = a[0] * 3600; to = a[1] * 3600 + 3599; }
  else if (n === 4) { from = a[0] * 3600 + a[1] * 60; to = a[2] * 3600 + a[3] * 60 + 59; }
  else if (n === 6) { from = a[0] * 3600 + a[1] * 60 + a[2]; to = a[3] * 3600 + a[4] * 60 + a[5]; }
  else return false;
  return from <= to ? (from <= t && t <= to) : (t >= from || t <= to);
}
function alert(message) {}
)JS";

struct Budget {
  size_t limit = 0;
  size_t used = 0;
};

// Each block carries its size in front, so that reallocation and release can keep the count.
constexpr size_t kHeader = 16;

void* budgetAlloc(void* udata, duk_size_t size) {
  auto* budget = static_cast<Budget*>(udata);
  if (size == 0)
    return nullptr;
  if (size > budget->limit - budget->used)
    return nullptr;
  auto* block = static_cast<unsigned char*>(std::malloc(size + kHeader));
  if (block == nullptr)
    return nullptr;
  std::memcpy(block, &size, sizeof size);
  budget->used += size;
  return block + kHeader;
}

void budgetFree(void* udata, void* pointer) {
  if (pointer == nullptr)
    return;
  auto* block = static_cast<unsigned char*>(pointer) - kHeader;
  size_t size = 0;
  std::memcpy(&size, block, sizeof size);
  static_cast<Budget*>(udata)->used -= size;
  std::free(block);
}

void* budgetRealloc(void* udata, void* pointer, duk_size_t size) {
  if (pointer == nullptr)
    return budgetAlloc(udata, size);
  if (size == 0) {
    budgetFree(udata, pointer);
    return nullptr;
  }
  auto* budget = static_cast<Budget*>(udata);
  auto* block = static_cast<unsigned char*>(pointer) - kHeader;
  size_t old = 0;
  std::memcpy(&old, block, sizeof old);
  if (size > old && size - old > budget->limit - budget->used)
    return nullptr;
  auto* grown = static_cast<unsigned char*>(std::realloc(block, size + kHeader));
  if (grown == nullptr)
    return nullptr;
  std::memcpy(grown, &size, sizeof size);
  budget->used = budget->used - old + size;
  return grown + kHeader;
}

void fatal(void*, const char* message) {
  std::fprintf(stderr, "fatal: %s\n", message != nullptr ? message : "unknown");
  std::fflush(stderr);
  _exit(3);
}

duk_ret_t dnsResolve(duk_context* ctx) {
  const char* host = duk_safe_to_string(ctx, 0);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (getaddrinfo(host, nullptr, &hints, &found) != 0 || found == nullptr) {
    duk_push_null(ctx);
    return 1;
  }
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr, text, sizeof text);
  freeaddrinfo(found);
  duk_push_string(ctx, text);
  return 1;
}

duk_ret_t myIpAddress(duk_context* ctx) {
  std::string address = "127.0.0.1";
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) == 0) {
    for (ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
      if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET ||
          (entry->ifa_flags & IFF_LOOPBACK) != 0 || (entry->ifa_flags & IFF_UP) == 0)
        continue;
      char text[INET_ADDRSTRLEN] = {};
      inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(entry->ifa_addr)->sin_addr, text, sizeof text);
      address = text;
      break;
    }
    freeifaddrs(list);
  }
  duk_push_string(ctx, address.c_str());
  return 1;
}

bool readLine(const std::string& input, size_t& at, std::string& line) {
  const size_t end = input.find('\n', at);
  if (end == std::string::npos)
    return false;
  line = input.substr(at, end - at);
  at = end + 1;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  Budget budget;
  budget.limit = 64 * 1024 * 1024;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--memory-limit") == 0)
      budget.limit = std::strtoull(argv[i + 1], nullptr, 10);
  }
  std::string input;
  char buffer[65536];
  for (ssize_t n; (n = read(STDIN_FILENO, buffer, sizeof buffer)) != 0;) {
    if (n < 0)
      return 1;
    input.append(buffer, static_cast<size_t>(n));
    if (input.size() > (size_t{8} << 20)) {
      std::fputs("script too large\n", stderr);
      return 1;
    }
  }
  size_t at = 0;
  std::string url;
  std::string host;
  if (!readLine(input, at, url) || !readLine(input, at, host)) {
    std::fputs("no target\n", stderr);
    return 1;
  }
  const std::string script = input.substr(at);

  duk_context* ctx = duk_create_heap(budgetAlloc, budgetRealloc, budgetFree, &budget, fatal);
  if (ctx == nullptr)
    return 3;
  int status = 0;
  duk_push_c_function(ctx, dnsResolve, 1);
  duk_put_global_string(ctx, "dnsResolve");
  duk_push_c_function(ctx, myIpAddress, 0);
  duk_put_global_string(ctx, "myIpAddress");
  if (duk_peval_string(ctx, kPrelude) != 0) {
    std::fprintf(stderr, "prelude: %s\n", duk_safe_to_string(ctx, -1));
    status = 3;
  } else {
    duk_pop(ctx);
    if (duk_peval_lstring(ctx, script.data(), script.size()) != 0) {
      std::fprintf(stderr, "script: %s\n", duk_safe_to_string(ctx, -1));
      status = 2;
    } else {
      duk_pop(ctx);
      if (!duk_get_global_string(ctx, "FindProxyForURL") || !duk_is_function(ctx, -1)) {
        std::fputs("script: no FindProxyForURL function\n", stderr);
        status = 2;
      } else {
        duk_push_lstring(ctx, url.data(), url.size());
        duk_push_lstring(ctx, host.data(), host.size());
        if (duk_pcall(ctx, 2) != 0) {
          std::fprintf(stderr, "FindProxyForURL: %s\n", duk_safe_to_string(ctx, -1));
          status = 2;
        } else if (!duk_is_string(ctx, -1)) {
          std::fputs("FindProxyForURL: the answer is no string\n", stderr);
          status = 2;
        } else {
          duk_size_t length = 0;
          const char* answer = duk_get_lstring(ctx, -1, &length);
          std::fwrite(answer, 1, length, stdout);
        }
      }
    }
  }
  duk_destroy_heap(ctx);
  std::fflush(stdout);
  return status;
}
