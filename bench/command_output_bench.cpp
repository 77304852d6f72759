// Prints, for a command that prints 1, 10 and 100 MB over about two seconds, the CPU time one output poll
// takes and the peak resident memory of the polling process: the incremental reader (which keeps at most the
// first and last 4 MiB) beside reading the whole file again at every poll. Each measurement runs in a child
// process of its own, so the peaks do not mix.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "client/commandagent/command_files.h"
#include "client/commandagent/output_file_reader.h"

namespace {

using namespace std::chrono_literals;

constexpr int kSteps = 20;             // the writer prints in this many pieces ...
constexpr auto kStepPause = 100ms;     // ... this far apart
constexpr auto kPollInterval = 100ms;  // the poller looks this often

struct Figures {
  double cpuMicrosecondsPerPoll = 0;
  long polls = 0;
  long peakResidentKiB = 0;
  std::size_t keptBytes = 0;
};

double threadCPUSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

long peakResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0)
      return std::stol(line.substr(6));
  }
  return 0;
}

// Writes `total` bytes of "y\n" lines to the file in kSteps pieces, like a command printing steadily.
void writeSteadily(const std::filesystem::path& file, std::size_t total) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  std::string piece;
  const std::size_t pieceSize = total / kSteps;
  piece.reserve(pieceSize);
  while (piece.size() + 2 <= pieceSize)
    piece += "y\n";
  piece.resize(pieceSize, 'y');
  for (int step = 0; step < kSteps; ++step) {
    const char* data = piece.data();
    std::size_t left = piece.size();
    while (left > 0) {
      ssize_t n = ::write(fd, data, left);
      if (n <= 0)
        break;
      data += n;
      left -= static_cast<std::size_t>(n);
    }
    std::this_thread::sleep_for(kStepPause);
  }
  ::close(fd);
}

std::string readWhole(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
}

// Runs in a child process: polls the file while a grandchild writes it, as the executor does.
Figures measure(const std::filesystem::path& file, std::size_t total, bool incremental) {
  pid_t writer = ::fork();
  if (writer == 0) {
    writeSteadily(file, total);
    ::_exit(0);
  }
  Figures figures;
  double cpu = 0;
  orvanta::OutputFileReader reader(file);
  std::string text;
  bool writerDone = false;
  while (!writerDone) {
    std::this_thread::sleep_for(kPollInterval);
    writerDone = ::waitpid(writer, nullptr, WNOHANG) == writer;
    const double before = threadCPUSeconds();
    if (incremental) {
      reader.poll();
      text = reader.text();
    } else {
      text = orvanta::validUTF8(readWhole(file));
    }
    cpu += threadCPUSeconds() - before;
    ++figures.polls;
  }
  figures.keptBytes = text.size();
  figures.cpuMicrosecondsPerPoll = figures.polls > 0 ? cpu * 1e6 / static_cast<double>(figures.polls) : 0;
  figures.peakResidentKiB = peakResidentKiB();
  return figures;
}

Figures measureInChild(const std::filesystem::path& file, std::size_t total, bool incremental) {
  int fds[2];
  if (::pipe(fds) != 0)
    return {};
  pid_t child = ::fork();
  if (child == 0) {
    ::close(fds[0]);
    Figures figures = measure(file, total, incremental);
    ssize_t ignored = ::write(fds[1], &figures, sizeof figures);
    (void)ignored;
    ::_exit(0);
  }
  ::close(fds[1]);
  Figures figures;
  ssize_t got = ::read(fds[0], &figures, sizeof figures);
  ::close(fds[0]);
  ::waitpid(child, nullptr, 0);
  return got == static_cast<ssize_t>(sizeof figures) ? figures : Figures{};
}

}  // namespace

int main() {
  std::string error;
  auto folder = orvanta::command_files::makePrivateFolder("orvanta-output-bench-", error);
  if (!folder) {
    std::fprintf(stderr, "cannot make a folder: %s\n", error.c_str());
    return 1;
  }
  std::printf("%-8s %-12s %8s %16s %18s %14s\n", "output", "reading", "polls", "CPU per poll us",
              "peak resident MiB", "kept MiB");
  for (std::size_t megabytes : {1, 10, 100}) {
    const std::size_t total = megabytes * 1000 * 1000;
    Figures both[2];
    for (bool incremental : {true, false}) {
      auto file = *folder / "stdout.txt";
      std::filesystem::remove(file);
      Figures figures = measureInChild(file, total, incremental);
      both[incremental ? 0 : 1] = figures;
      std::printf("%5zu MB %-12s %8ld %16.0f %18.1f %14.1f\n", megabytes,
                  incremental ? "incremental" : "whole file", figures.polls, figures.cpuMicrosecondsPerPoll,
                  figures.peakResidentKiB / 1024.0,
                  static_cast<double>(figures.keptBytes) / (1024.0 * 1024.0));
    }
    const auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
    std::printf(
        "ratio incremental to whole file at %zu MB: CPU per poll %.3f, peak resident %.2f\n", megabytes,
        ratio(both[0].cpuMicrosecondsPerPoll, both[1].cpuMicrosecondsPerPoll),
        ratio(static_cast<double>(both[0].peakResidentKiB), static_cast<double>(both[1].peakResidentKiB)));
  }
  orvanta::command_files::removeFolder(*folder);
  return 0;
}
