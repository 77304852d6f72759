#pragma once

#include <cstdlib>
#include <filesystem>

namespace orvanta::test {

// The environment a client process started by a test inherits: no proxy of the machine, the home and XDG
// folders and the shared base under `root` (its folders home, config, cache, data, runtime and shared), the
// X11 platform with software drawing. The client configuration is the caller's (ORVANTA_CLIENT_CONFIG).
inline void useClientEnvironment(const std::filesystem::path& root) {
  for (const char* name : {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "all_proxy", "ALL_PROXY",
                           "no_proxy", "NO_PROXY"})
    ::unsetenv(name);
  ::setenv("HOME", (root / "home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
  ::setenv("ORVANTA_SHARED_BASE", (root / "shared").c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "xcb", 1);
  ::setenv("QT_QUICK_BACKEND", "software", 1);
}

}  // namespace orvanta::test
