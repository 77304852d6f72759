// Evaluates a PAC script: reads the target and the script from standard input, calls FindProxyForURL(url,
// host) and writes the returned text to standard output (the framing is pac_helper_protocol.h's). The script
// gets the standard PAC helper functions and nothing else: the names it looks up (dnsResolve, at most
// kPacMaximumLookups of them) are asked of the parent over the same streams, and myIpAddress is the address
// the parent sent. Allocations past --memory-limit bytes fail. The script comes from the network, and the
// engine is not the only wall around it: before it runs, the process gives up gaining privileges
// (no_new_privs), limits its address space and processor time, and installs a system-call filter that lets
// through only what evaluation needs: reading its input, writing its output, memory, the clock and ending.
// No file is opened, no socket made, no process started or signalled. Exit codes: 0 answered, 1 bad input,
// 2 script error, 3 out of memory or a fatal engine error, 4 the sandbox could not be set up.

#include <arpa/inet.h>
#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <duktape.h>

#include "platform/net/proxy/pac_helper_protocol.h"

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

// Whole writes on a descriptor; stdio is left out, whose first use asks the system about the stream.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void complain(std::string_view what, std::string_view detail = {}) {
  std::string line(what);
  if (!detail.empty())
    line.append(": ").append(detail);
  line.push_back('\n');
  writeAll(STDERR_FILENO, line);
}

void fatal(void*, const char* message) {
  complain("fatal", message != nullptr ? message : "unknown");
  _exit(3);
}

// Standard input, read as the parent writes it: the header, the script, then one answer per look-up.
class Input {
 public:
  // The next line without its end, at most `limit` bytes long.
  bool line(std::string& out, size_t limit) {
    for (;;) {
      const size_t end = buffer_.find('\n', at_);
      if (end != std::string::npos) {
        if (end - at_ > limit)
          return false;
        out.assign(buffer_, at_, end - at_);
        at_ = end + 1;
        return true;
      }
      if (buffer_.size() - at_ > limit || !fill())
        return false;
    }
  }
  bool exact(std::string& out, size_t size) {
    while (buffer_.size() - at_ < size) {
      if (!fill())
        return false;
    }
    out.assign(buffer_, at_, size);
    at_ += size;
    return true;
  }

 private:
  bool fill() {
    if (at_ > 0) {
      buffer_.erase(0, at_);
      at_ = 0;
    }
    char chunk[65536];
    for (;;) {
      const ssize_t n = ::read(STDIN_FILENO, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        return false;
      buffer_.append(chunk, static_cast<size_t>(n));
      return true;
    }
  }

  std::string buffer_;
  size_t at_ = 0;
};

Input input;

int lookups = 0;

// Asks the parent, which looks the name up: this process has no network. A name that is no host name, and
// any past the budget, resolve to nothing without asking.
duk_ret_t dnsResolve(duk_context* ctx) {
  const std::string_view host = duk_safe_to_string(ctx, 0);
  std::string answer;
  in_addr parsed{};
  if (++lookups > platform::net::kPacMaximumLookups || !platform::net::isPacLookupName(host) ||
      !writeAll(STDOUT_FILENO, "?" + std::string(host) + "\n") || !input.line(answer, INET_ADDRSTRLEN) ||
      ::inet_pton(AF_INET, answer.c_str(), &parsed) != 1) {
    duk_push_null(ctx);
    return 1;
  }
  duk_push_string(ctx, answer.c_str());
  return 1;
}

std::string myAddress = "127.0.0.1";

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

#if defined(__SANITIZE_THREAD__)
#define ORVANTA_PAC_HELPER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define ORVANTA_PAC_HELPER_TSAN 1
#endif
#endif
#ifndef ORVANTA_PAC_HELPER_TSAN
#define ORVANTA_PAC_HELPER_TSAN 0
#endif

namespace {

// What evaluation needs of the system once the input is read: the input and output streams, memory, the
// clock (Date; the time zone is read before the walls go up), and ending. Every other call fails with EPERM.
constexpr int kAllowedCalls[] = {
    SYS_read,
    SYS_write,
    SYS_brk,
    SYS_mmap,
    SYS_munmap,
    SYS_mremap,
    SYS_madvise,
    SYS_clock_gettime,
    SYS_gettimeofday,
    SYS_time,
    SYS_getpid,
    SYS_gettid,
    SYS_rt_sigprocmask,
    SYS_rt_sigaction,
    SYS_rt_sigreturn,
    SYS_exit,
    SYS_exit_group,
#if ORVANTA_PAC_HELPER_ASAN || ORVANTA_PAC_HELPER_TSAN
    // The sanitizers' runtimes, in the test builds only: their own stack for signals, the wait for a lock,
    // and for the report of a fault the process's maps (read through open and openat below) and its
    // program's name.
    SYS_sigaltstack,
    SYS_sched_yield,
    SYS_futex,
    SYS_close,
    SYS_readlink,
#endif
};

// A signal only to this very process (abort raises one).
constexpr int kOwnSignalCalls[] = {SYS_kill, SYS_tgkill};

constexpr std::uint32_t argumentLow(int index) {
  // The low half of an argument (little-endian).
  return static_cast<std::uint32_t>(offsetof(seccomp_data, args) +
                                    static_cast<size_t>(index) * sizeof(std::uint64_t));
}

bool installSystemCallFilter() {
  constexpr std::uint32_t kRefuse = SECCOMP_RET_ERRNO | (EPERM & SECCOMP_RET_DATA);
  const auto self = static_cast<std::uint32_t>(::getpid());
  const auto allow = [](std::vector<sock_filter>& program, int call) {
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  };
  std::vector<sock_filter> program = {
      // Only this architecture's calls, and none of the x32 numbers.
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JGE | BPF_K, 0x40000000u, 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
  };
  for (const int call : kAllowedCalls)
    allow(program, call);
  for (const int call : kOwnSignalCalls) {
    // The kernel reads the process argument as an int: its low half is all that counts.
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0, 4));
    program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argumentLow(0)));
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, self, 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, kRefuse));
  }
#if ORVANTA_PAC_HELPER_ASAN || ORVANTA_PAC_HELPER_TSAN
  // A sanitizer's report reads the process's maps: open and openat for reading only, in the test builds only.
  constexpr std::uint32_t kWriting = O_WRONLY | O_RDWR | O_CREAT | O_TRUNC | O_APPEND;
  const std::pair<int, int> opens[] = {{SYS_open, 1}, {SYS_openat, 2}};
  for (const auto& [call, flagsArgument] : opens) {
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<std::uint32_t>(call), 0, 4));
    program.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, argumentLow(flagsArgument)));
    program.push_back(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, kWriting, 0, 1));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, kRefuse));
    program.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  }
#endif
  program.push_back(BPF_STMT(BPF_RET | BPF_K, kRefuse));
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

bool readCount(const std::string& text, size_t limit, size_t& count) {
  if (text.empty() || text.size() > 10 || text.find_first_not_of("0123456789") != std::string::npos)
    return false;
  count = std::strtoull(text.c_str(), nullptr, 10);
  return count <= limit;
}

}  // namespace

int main(int argc, char** argv) {
  Budget budget;
  budget.limit = 64 * 1024 * 1024;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--memory-limit") == 0)
      budget.limit = std::strtoull(argv[i + 1], nullptr, 10);
  }
  std::string url;
  std::string host;
  std::string length;
  std::string script;
  size_t scriptSize = 0;
  constexpr size_t kLineLimit = 64 * 1024;
  if (!input.line(url, kLineLimit) || !input.line(host, kLineLimit) ||
      !input.line(myAddress, INET_ADDRSTRLEN) || !input.line(length, 16)) {
    complain("no target");
    return 1;
  }
  if (!readCount(length, size_t{8} << 20, scriptSize) || !input.exact(script, scriptSize)) {
    complain("script too large or cut short");
    return 1;
  }

  // The time zone is read before the walls go up: Date's local time needs it, and no file opens after. Named
  // in TZ, it is not looked at again (unnamed, every local time checks whether the file changed).
  ::setenv("TZ", ":/etc/localtime", 1);
  ::tzset();
  if (!enterSandbox(budget.limit)) {
    complain("sandbox: cannot be set up");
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
    complain("prelude", duk_safe_to_string(ctx, -1));
    status = 3;
  } else {
    duk_pop(ctx);
    if (duk_peval_lstring(ctx, script.data(), script.size()) != 0) {
      complain("script", duk_safe_to_string(ctx, -1));
      status = 2;
    } else {
      duk_pop(ctx);
      if (!duk_get_global_string(ctx, "FindProxyForURL") || !duk_is_function(ctx, -1)) {
        complain("script", "no FindProxyForURL function");
        status = 2;
      } else {
        duk_push_lstring(ctx, url.data(), url.size());
        duk_push_lstring(ctx, host.data(), host.size());
        if (duk_pcall(ctx, 2) != 0) {
          complain("FindProxyForURL", duk_safe_to_string(ctx, -1));
          status = 2;
        } else if (!duk_is_string(ctx, -1)) {
          complain("FindProxyForURL", "the answer is no string");
          status = 2;
        } else {
          duk_size_t size = 0;
          const char* answer = duk_get_lstring(ctx, -1, &size);
          if (!writeAll(STDOUT_FILENO, "=" + std::string(answer, size)))
            status = 3;
        }
      }
    }
  }
  duk_destroy_heap(ctx);
  return status;
}
