// Evaluates a PAC script: reads the target URL (first line), the target host (second line) and the script (the
// rest) from standard input, calls FindProxyForURL(url, host) and writes the returned text to standard output.
// The script gets the standard PAC helper functions and nothing else: no file, network or process access beyond
// the DNS lookups of dnsResolve (at most kMaximumLookups of them) and the interface list of myIpAddress.
// Allocations past --memory-limit bytes fail. The script comes from the network, and the engine is not the only
// wall around it: before it runs, the process gives up gaining privileges (no_new_privs), limits its address
// space and processor time, and installs a system-call filter that refuses starting programs, new processes,
// writing, creating or removing files, listening sockets and tracing. Exit codes: 0 answered, 1 bad input, 2
// script error, 3 out of memory or a fatal engine error, 4 the sandbox could not be set up.

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <net/if.h>
#include <netdb.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <vector>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include <duktape.h>

#if defined(__SANITIZE_ADDRESS__)
#define ORVANTA_PAC_HELPER_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORVANTA_PAC_HELPER_ASAN 1
#endif
#endif
#ifndef ORVANTA_PAC_HELPER_ASAN
#define ORVANTA_PAC_HELPER_ASAN 0
#endif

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

// A script may make the helper look names up only so often: each lookup can carry data out to a name server.
constexpr int kMaximumLookups = 32;
int lookups = 0;

duk_ret_t dnsResolve(duk_context* ctx) {
  const char* host = duk_safe_to_string(ctx, 0);
  if (++lookups > kMaximumLookups) {
    duk_push_null(ctx);
    return 1;
  }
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

// This machine's first non-loopback IPv4 address, or 127.0.0.1; read before the sandbox, which refuses the
// netlink socket the interface list needs.
std::string ownAddress() {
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
  return address;
}

std::string myAddress;

duk_ret_t myIpAddress(duk_context* ctx) {
  duk_push_string(ctx, myAddress.c_str());
  return 1;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

}  // namespace

#if ORVANTA_PAC_HELPER_ASAN
// The leak check at exit stops the process's threads with clone and ptrace, which the filter refuses; a helper
// that lives for one answer has nothing to report.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}
#endif

namespace {

// The system calls a PAC script never needs: they fail with EPERM. Everything else (memory, reading the
// resolver's files, the name server's sockets) stays allowed.
constexpr int kRefusedCalls[] = {
    SYS_execve,
    SYS_execveat,
    SYS_fork,
    SYS_vfork,
    SYS_clone,
    SYS_clone3,
    SYS_ptrace,
    SYS_process_vm_readv,
    SYS_process_vm_writev,
    SYS_kill,
    SYS_creat,
    SYS_unlink,
    SYS_unlinkat,
    SYS_rename,
    SYS_renameat,
    SYS_renameat2,
    SYS_mkdir,
    SYS_mkdirat,
    SYS_rmdir,
    SYS_symlink,
    SYS_symlinkat,
    SYS_link,
    SYS_linkat,
    SYS_chmod,
    SYS_fchmod,
    SYS_fchmodat,
    SYS_chown,
    SYS_fchown,
    SYS_lchown,
    SYS_fchownat,
    SYS_truncate,
    SYS_bind,
    SYS_listen,
    SYS_accept,
    SYS_accept4,
    SYS_mount,
    SYS_umount2,
    SYS_setuid,
    SYS_setgid,
    SYS_setreuid,
    SYS_setregid,
    SYS_setresuid,
    SYS_setresgid,
    SYS_chroot,
    SYS_pivot_root,
    SYS_memfd_create,
    SYS_io_uring_setup,
    SYS_bpf,
    SYS_perf_event_open,
    SYS_keyctl,
    SYS_add_key,
    SYS_request_key,
    SYS_init_module,
    SYS_finit_module,
    SYS_kexec_load,
};

bool installSystemCallFilter() {
  constexpr std::uint32_t kRefuse = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);
  std::vector<sock_filter> program = {
      // Only this architecture's calls, and none of the x32 numbers.
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
  };
  for (int call : kRefusedCalls) {
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, kRefuse));
  }
  // open and openat only for reading: no writing, no creating, no truncating.
  constexpr std::uint32_t kWriting = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND;
  const std::pair<int, std::uint32_t> opens[] = {{SYS_open, 1}, {SYS_openat, 2}};
  for (const auto& [call, flagsArgument] : opens) {
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0, 4));
    // The low half of the flags argument (little-endian).
    const auto flagsOffset =
        static_cast<std::uint32_t>(offsetof(seccomp_data, args) + flagsArgument * sizeof(std::uint64_t));
    program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, flagsOffset));
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kWriting, 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, kRefuse));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  }
  program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  sock_fprog filter{static_cast<unsigned short>(program.size()), program.data()};
  return ::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &filter) == 0;
}

// Walls around the script beyond the engine's own. The address-space limit is left out in sanitizer builds,
// whose shadow memory needs far more address space than any limit worth setting.
bool enterSandbox(size_t memoryLimit) {
  if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
    return false;
  const rlimit cpu{10, 11};
  const rlimit noFiles{0, 0};
  if (::setrlimit(RLIMIT_CPU, &cpu) != 0 || ::setrlimit(RLIMIT_FSIZE, &noFiles) != 0)
    return false;
  if (!kSanitized) {
    const rlim_t space = static_cast<rlim_t>(memoryLimit) + (rlim_t{256} << 20);
    const rlimit addressSpace{space, space};
    if (::setrlimit(RLIMIT_AS, &addressSpace) != 0)
      return false;
  }
  return installSystemCallFilter();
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

  // The resolver's files and modules are loaded before the walls go up.
  addrinfo* warmed = nullptr;
  if (getaddrinfo("localhost", nullptr, nullptr, &warmed) == 0)
    freeaddrinfo(warmed);
  myAddress = ownAddress();
  if (!enterSandbox(budget.limit)) {
    std::fputs("sandbox: cannot be set up\n", stderr);
    return 4;
  }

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
