// A process of the user's that tries to pass the recorder's caller check by exec'ing the genuine program: it
// opens a connection to the session bus, and its child keeps the connection while the process itself becomes
// the genuine program. The child then calls the recorder over the shared connection, writing the message by
// hand (sd-bus refuses to serve a connection in a forked child).
//
//   bus_exec_probe <genuine program> call-then-exec   calls first (as itself), then execs and calls again
//   bus_exec_probe <genuine program> exec-then-call   execs before its first call
//
// Prints "first: <error name>" (call-then-exec) and "second: <error name or 'none'>" on standard output.
#include <fcntl.h>
#include <poll.h>
#include <systemd/sd-bus.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

namespace {

constexpr const char* kService = "com.kelvane.Kestrix";
constexpr const char* kPath = "/com/kelvane/Kestrix";
constexpr const char* kMember = "StartLogging";

void appendNumber(std::string& out, std::uint32_t value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);  // little-endian, as the header says
}

void pad(std::string& out, std::size_t alignment) {
  while (out.size() % alignment != 0)
    out.push_back('\0');
}

// A method call without arguments, in the bus's wire form.
std::string methodCall(std::uint32_t serial) {
  std::string fields;
  const auto field = [&fields](char code, char signature, const std::string& value) {
    pad(fields, 8);
    fields += code;
    fields += '\1';
    fields += signature;
    fields += '\0';
    appendNumber(fields, static_cast<std::uint32_t>(value.size()));
    fields += value;
    fields += '\0';
  };
  field(1, 'o', kPath);
  field(2, 's', kService);
  field(3, 's', kMember);
  field(6, 's', kService);
  std::string message = {'l', '\1', '\0', '\1'};
  appendNumber(message, 0);  // no body
  appendNumber(message, serial);
  appendNumber(message, static_cast<std::uint32_t>(fields.size()));
  message += fields;
  pad(message, 8);
  return message;
}

// The name of the error the answer carries ("none" for an answer without one, "?" when none came).
std::string callByHand(int fd) {
  const std::string message = methodCall(1000);
  if (::write(fd, message.data(), message.size()) != static_cast<ssize_t>(message.size()))
    return "?";
  std::string received;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd wait{fd, POLLIN, 0};
    if (::poll(&wait, 1, 100) <= 0)
      continue;
    char buffer[4096];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n <= 0)
      break;
    received.append(buffer, static_cast<std::size_t>(n));
    const auto error = received.find("org.freedesktop.DBus.Error.");
    if (error != std::string::npos) {
      const auto end = received.find('\0', error);
      if (end != std::string::npos)
        return received.substr(error, end - error);
    }
  }
  return "?";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3)
    return 2;
  const std::string genuine = argv[1];
  const std::string mode = argv[2];
  sd_bus* bus = nullptr;
  const char* unique = nullptr;
  // Connected and named before anything else: sd-bus finishes its greeting with the bus lazily.
  if (sd_bus_open_user(&bus) < 0 || sd_bus_get_unique_name(bus, &unique) < 0)
    return 3;
  if (mode == "call-then-exec") {
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* reply = nullptr;
    sd_bus_call_method(bus, kService, kPath, kService, kMember, &error, &reply, "");
    std::printf("first: %s\n", error.name != nullptr ? error.name : "none");
    std::fflush(stdout);
    sd_bus_error_free(&error);
    sd_bus_message_unref(reply);
  }
  const int fd = sd_bus_get_fd(bus);
  ::fcntl(fd, F_SETFD, 0);  // the connection stays open through the exec
  const pid_t self = ::getpid();
  if (::fork() == 0) {
    // Until the process that opened the connection runs the genuine program.
    const auto exe = "/proc/" + std::to_string(self) + "/exe";
    for (int i = 0; i < 500; ++i) {
      std::error_code ignored;
      if (std::filesystem::read_symlink(exe, ignored) == genuine)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::printf("second: %s\n", callByHand(fd).c_str());
    std::fflush(stdout);
    _exit(0);
  }
  ::execl(genuine.c_str(), genuine.c_str(), "30", nullptr);
  return 4;
}
