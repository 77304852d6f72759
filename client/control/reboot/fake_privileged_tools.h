#pragma once

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace orvanta::test {

// Puts recording stand-ins for `sudo`, `pkexec` and `systemctl` first on PATH while it lives. Every call is
// recorded as one line: the program's name and its arguments, tab-separated; `sudo` also records the line it
// read from its standard input ("sudo-stdin", the line). `sudo` accepts only `password` and then runs the
// command after "--"; `pkexec` runs its command at once; `systemctl` only records and exits with
// `systemctlStatus`. Other programs (mkdir, install, rm, true) are the system's own.
class FakePrivilegedTools final {
 public:
  FakePrivilegedTools(const std::filesystem::path& folder,
                      const std::string& password,
                      int systemctlStatus = 0)
      : folder_(folder), log_(folder / "calls.log") {
    std::filesystem::create_directories(folder_ / "bin");
    const std::string record =
        "printf '%s' \"$(basename \"$0\")\" >> \"$FAKE_TOOLS_LOG\"\n"
        "for a in \"$@\"; do printf '\\t%s' \"$a\" >> \"$FAKE_TOOLS_LOG\"; done\n"
        "printf '\\n' >> \"$FAKE_TOOLS_LOG\"\n";
    writeScript("sudo",
                record +
                    "IFS= read -r password || true\n"
                    "printf 'sudo-stdin\\t%s\\n' \"$password\" >> \"$FAKE_TOOLS_LOG\"\n"
                    "if [ \"$password\" != \"$FAKE_SUDO_PASSWORD\" ]; then echo 'Sorry, try again.' >&2; "
                    "exit 1; fi\n"
                    "while [ \"$#\" -gt 0 ] && [ \"$1\" != \"--\" ]; do shift; done\n"
                    "shift\n"
                    "exec \"$@\"\n");
    writeScript("pkexec", record + "exec \"$@\"\n");
    writeScript("systemctl", record + "exit " + std::to_string(systemctlStatus) + "\n");
    std::ofstream(log_).flush();

    const char* path = std::getenv("PATH");
    savedPath_ = path != nullptr ? path : "/usr/bin:/bin";
    setenv("PATH", ((folder_ / "bin").string() + ":" + savedPath_).c_str(), 1);
    setenv("FAKE_TOOLS_LOG", log_.c_str(), 1);
    setenv("FAKE_SUDO_PASSWORD", password.c_str(), 1);
  }

  ~FakePrivilegedTools() {
    setenv("PATH", savedPath_.c_str(), 1);
    unsetenv("FAKE_TOOLS_LOG");
    unsetenv("FAKE_SUDO_PASSWORD");
  }

  FakePrivilegedTools(const FakePrivilegedTools&) = delete;
  FakePrivilegedTools& operator=(const FakePrivilegedTools&) = delete;

  // Every recorded call, each as its fields.
  std::vector<std::vector<std::string>> calls() const {
    std::vector<std::vector<std::string>> result;
    std::ifstream in(log_);
    std::string line;
    while (std::getline(in, line)) {
      std::vector<std::string> fields;
      std::stringstream stream(line);
      std::string field;
      while (std::getline(stream, field, '\t'))
        fields.push_back(field);
      if (!line.empty() && line.back() == '\t')
        fields.push_back("");
      result.push_back(fields);
    }
    return result;
  }

  std::string rawLog() const {
    std::ifstream in(log_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  void writeScript(const std::string& name, const std::string& body) {
    auto file = folder_ / "bin" / name;
    std::ofstream(file) << "#!/bin/sh\n" << body;
    ::chmod(file.c_str(), 0755);
  }

  std::filesystem::path folder_;
  std::filesystem::path log_;
  std::string savedPath_;
};

}  // namespace orvanta::test
