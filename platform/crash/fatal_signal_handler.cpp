#include "platform/crash/fatal_signal_handler.h"

#include <execinfo.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <mutex>

namespace platform::crash::fatal_signal_handler {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGABRT, SIGILL, SIGFPE};
constexpr std::size_t kTagsCapacity = 8192;
constexpr int kMaximumFrames = 64;

// Everything the handler reads is prepared beforehand in static storage: it may not allocate or lock.
char gCrashFile[PATH_MAX];
std::atomic<bool> gCrashFileSet{false};
// Two buffers: a writer fills the one the handler is not reading, then switches the index.
char gTags[2][kTagsCapacity] = {"{}", "{}"};
std::size_t gTagsLength[2] = {2, 2};
std::atomic<int> gCurrentTags{0};
std::mutex gWriterMutex;
std::once_flag gInstallOnce;
bool gInstalled = false;

const char* signalName(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGABRT:
      return "SIGABRT";
    case SIGILL:
      return "SIGILL";
    case SIGFPE:
      return "SIGFPE";
    default:
      return "UNKNOWN";
  }
}

void writeText(int fd, const char* text, std::size_t length) {
  while (length > 0) {
    const ssize_t written = ::write(fd, text, length);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return;
    }
    text += written;
    length -= static_cast<std::size_t>(written);
  }
}

void writeText(int fd, const char* text) {
  writeText(fd, text, ::strlen(text));
}

void writeDecimal(int fd, int value) {
  char digits[16];
  int count = 0;
  unsigned magnitude = value < 0 ? 0u - static_cast<unsigned>(value) : static_cast<unsigned>(value);
  do {
    digits[count++] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0 && count < 15);
  if (value < 0)
    writeText(fd, "-", 1);
  while (count > 0)
    writeText(fd, &digits[--count], 1);
}

void onFatalSignal(int signal, siginfo_t*, void*) {
  const int saved = errno;
  if (gCrashFileSet.load()) {
    const int fd = ::open(gCrashFile, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) {
      const int current = gCurrentTags.load();
      writeText(fd, "{\"signal\":");
      writeDecimal(fd, signal);
      writeText(fd, ",\"signalName\":\"");
      writeText(fd, signalName(signal));
      writeText(fd, "\",\"tags\":");
      writeText(fd, gTags[current], gTagsLength[current]);
      writeText(fd, "}\n");
      void* frames[kMaximumFrames];
      const int count = ::backtrace(frames, kMaximumFrames);
      ::backtrace_symbols_fd(frames, count, fd);
      ::fsync(fd);
      ::close(fd);
    }
  }
  errno = saved;
  // Back to the default action, then the same signal again: it is blocked while this handler runs, so it is
  // delivered on return and ends the process by this signal (a fault would also recur at the instruction).
  ::signal(signal, SIG_DFL);
  ::raise(signal);
}

void installOnce() {
  // The first backtrace call may load the unwinder, which allocates: do it here, not in the handler.
  void* warmUp[2];
  ::backtrace(warmUp, 2);

  static constexpr std::size_t kStackSize = 64 * 1024;
  static char alternateStack[kStackSize];
  stack_t stack{};
  stack.ss_sp = alternateStack;
  stack.ss_size = kStackSize;
  if (::sigaltstack(&stack, nullptr) != 0)
    return;
  struct sigaction action {};
  action.sa_sigaction = onFatalSignal;
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal : kSignals) {
    if (::sigaction(signal, &action, nullptr) != 0)
      return;
  }
  gInstalled = true;
}

}  // namespace

bool install(std::string_view crashFilePath) {
  if (crashFilePath.empty() || crashFilePath.size() >= PATH_MAX)
    return false;
  {
    std::lock_guard lock(gWriterMutex);
    gCrashFileSet.store(false);
    ::memcpy(gCrashFile, crashFilePath.data(), crashFilePath.size());
    gCrashFile[crashFilePath.size()] = '\0';
    gCrashFileSet.store(true);
  }
  std::call_once(gInstallOnce, installOnce);
  return gInstalled;
}

void setTagsJson(std::string_view tagsJson) {
  if (tagsJson.size() > kTagsCapacity)
    return;
  std::lock_guard lock(gWriterMutex);
  const int next = 1 - gCurrentTags.load();
  ::memcpy(gTags[next], tagsJson.data(), tagsJson.size());
  gTagsLength[next] = tagsJson.size();
  gCurrentTags.store(next);
}

}  // namespace platform::crash::fatal_signal_handler
