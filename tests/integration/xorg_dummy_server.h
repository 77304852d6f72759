#pragma once

// Xorg with the dummy video driver, for tests that need an X server whose modes really change.
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/integration/x11_test_support.h"

namespace orvanta::test {

inline constexpr const char* kXorgConfiguration = R"(Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoAddGPU" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "dummy"
  Driver "dummy"
  VideoRam 256000
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0 - 1000.0
  VertRefresh 5.0 - 200.0
  Modeline "1920x1080" 148.50 1920 2008 2052 2200 1080 1084 1089 1125 +hsync +vsync
  Modeline "1280x1024" 108.00 1280 1328 1440 1688 1024 1025 1028 1066 +hsync +vsync
EndSection
Section "Screen"
  Identifier "screen"
  Device "dummy"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "1920x1080" "1280x1024"
  EndSubSection
EndSection
)";

// Xorg with the dummy driver on a display number of its own choosing; sets DISPLAY.
class XorgDummyServer final {
 public:
  // `name` keeps the folders of different test programs apart.
  bool start(std::string& error, const std::string& name = "orvanta-xorg") {
    folder_ = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder_ / "conf.d");
    std::ofstream(folder_ / "xorg.conf") << kXorgConfiguration;
    if (!process_.start({"Xorg", "-noreset", "-nolisten", "tcp", "-config", (folder_ / "xorg.conf").string(),
                         "-configdir", (folder_ / "conf.d").string(), "-logfile",
                         (folder_ / "xorg.log").string(), "-novtswitch", "-sharevts", "-displayfd", "1"})) {
      error = "cannot start Xorg (are xserver-xorg-core and xserver-xorg-video-dummy installed?)";
      return false;
    }
    auto line = process_.readLine(std::chrono::seconds(30));
    if (!line || line->empty() || line->find_first_not_of("0123456789") != std::string::npos) {
      error = "Xorg did not report its display; see " + (folder_ / "xorg.log").string();
      process_.stop();
      return false;
    }
    setenv("DISPLAY", (":" + *line).c_str(), 1);
    return true;
  }
  void stop() {
    process_.stop();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

 private:
  ChildProcess process_;
  std::filesystem::path folder_;
};

}  // namespace orvanta::test
