// A stand-in for the support client that the agent starts: it appends its arguments to the file named by
// ORVANTA_FAKE_CLIENT_LOG (each argument followed by a NUL byte, each run ended by a line feed), then ends at
// once when ORVANTA_FAKE_CLIENT_EXIT is set, else waits up to 60 s for a signal. With an argument "codefd=<n>"
// it also records, as a last argument, "inherited code=" and what descriptor n held.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (const char* path = std::getenv("ORVANTA_FAKE_CLIENT_LOG")) {
    std::string record;
    std::string inherited;
    for (int i = 1; i < argc; ++i) {
      record += argv[i];
      record.push_back('\0');
      const std::string argument = argv[i];
      if (argument.rfind("codefd=", 0) == 0) {
        const int descriptor = std::atoi(argument.c_str() + 7);
        char buffer[512];
        ssize_t got = 0;
        inherited = "inherited code=";
        while ((got = ::read(descriptor, buffer, sizeof buffer)) > 0)
          inherited.append(buffer, static_cast<std::size_t>(got));
      }
    }
    if (!inherited.empty()) {
      record += inherited;
      record.push_back('\0');
    }
    record.push_back('\n');
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
      [[maybe_unused]] auto written = ::write(fd, record.data(), record.size());
      ::close(fd);
    }
  }
  if (std::getenv("ORVANTA_FAKE_CLIENT_EXIT"))
    return 0;
  for (int i = 0; i < 600; ++i)
    ::usleep(100000);
  return 0;
}
