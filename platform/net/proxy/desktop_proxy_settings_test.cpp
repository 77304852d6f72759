#include "platform/net/proxy/desktop_proxy_settings.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "platform/net/proxy/run_program.h"

extern char** environ;

namespace platform::net {
namespace {

using Settings = DesktopProxySettings;

TEST(DesktopProxySettingsTest, KdeSettingsParseByProxyType) {
  const std::string servers =
      "httpProxy=http://proxy.corp:3128\n"
      "httpsProxy=http://secure.corp 3129\n"
      "socksProxy=socks://[fd00::1]:1080\n"
      "NoProxyFor=localhost, .local.test,127.0.0.1\n"
      "Proxy Config Script=http://wpad.corp/proxy.pac\n";
  const struct {
    const char* name;
    std::string text;
    std::optional<Settings::Mode> mode;  // nothing: no settings at all
    std::string autoconfig;
  } cases[] = {
      {"manual", "[Proxy Settings]\nProxyType=1\n" + servers, Settings::Mode::manual,
       "http://wpad.corp/proxy.pac"},
      {"PAC file", "[Proxy Settings]\nProxyType=2\n" + servers, Settings::Mode::automatic,
       "http://wpad.corp/proxy.pac"},
      {"detection", "[Proxy Settings]\nProxyType=3\n" + servers, Settings::Mode::automatic, ""},
      {"environment", "[Proxy Settings]\nProxyType=4\n" + servers, Settings::Mode::none,
       "http://wpad.corp/proxy.pac"},
      {"off", "[Proxy Settings]\nProxyType=0\n", Settings::Mode::none, ""},
      {"unreadable type", "[Proxy Settings]\nProxyType=x1\n" + servers, Settings::Mode::none,
       "http://wpad.corp/proxy.pac"},
      {"other group only", "[Cache]\nProxyType=1\n" + servers, std::nullopt, ""},
      {"empty", "", std::nullopt, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = parseKdeProxySettings(c.text);
    ASSERT_EQ(parsed.has_value(), c.mode.has_value());
    if (!parsed)
      continue;
    EXPECT_EQ(parsed->mode, *c.mode);
    EXPECT_EQ(parsed->autoconfigUrl, c.autoconfig);
  }
  const auto manual = parseKdeProxySettings("[General]\nx=1\n[Proxy Settings]\nProxyType=1\n" + servers +
                                            "[Other]\nhttpProxy=http://not.this:1\n");
  ASSERT_TRUE(manual.has_value());
  EXPECT_EQ(manual->http, (Settings::Server{"proxy.corp", 3128}));
  EXPECT_EQ(manual->https, (Settings::Server{"secure.corp", 3129}));
  EXPECT_EQ(manual->socks, (Settings::Server{"fd00::1", 1080}));
  EXPECT_EQ(manual->ignoreHosts, (std::vector<std::string>{"localhost", ".local.test", "127.0.0.1"}));
  // A server without a usable port is no server.
  for (const char* broken : {"httpProxy=proxy.corp", "httpProxy=http://proxy.corp:0", "httpProxy=:8080",
                             "httpProxy=http://proxy.corp:99999"}) {
    SCOPED_TRACE(broken);
    const auto parsed = parseKdeProxySettings(std::string("[Proxy Settings]\nProxyType=1\n") + broken + "\n");
    ASSERT_TRUE(parsed.has_value());
    EXPECT_FALSE(parsed->http.has_value());
  }
}

TEST(DesktopProxySettingsTest, TheKdeFileIsReadFromTheUsersConfigurationFolder) {
  const auto folder = std::filesystem::temp_directory_path() / ("kde-proxy-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const char* saved = std::getenv("XDG_CONFIG_HOME");
  const std::string previous = saved ? saved : "";
  ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  EXPECT_FALSE(readKdeProxySettings().has_value());
  std::ofstream(folder / "kioslaverc") << "[Proxy Settings]\nProxyType=3\n";
  const auto read = readKdeProxySettings();
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->mode, Settings::Mode::automatic);
  EXPECT_TRUE(read->autoconfigUrl.empty());
  // On a KDE session the file is what counts.
  ::setenv("XDG_CURRENT_DESKTOP", "KDE", 1);
  const auto session = readSessionProxySettings();
  ASSERT_TRUE(session.has_value());
  EXPECT_EQ(session->mode, Settings::Mode::automatic);
  ::unsetenv("XDG_CURRENT_DESKTOP");
  if (saved)
    ::setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
  std::filesystem::remove_all(folder);
}

TEST(DesktopProxySettingsTest, ListingsParseIntoSettings) {
  const auto parsed = parseDesktopProxySettings(
      "org.gnome.system.proxy autoconfig-url 'http://wpad.corp/proxy.pac'\n"
      "org.gnome.system.proxy ignore-hosts ['localhost', '127.0.0.0/8', 'it\\'s.test']\n"
      "org.gnome.system.proxy mode 'manual'\n"
      "org.gnome.system.proxy use-same-proxy true\n"
      "org.gnome.system.proxy.http host 'proxy.corp'\n"
      "org.gnome.system.proxy.http port 3128\n"
      "org.gnome.system.proxy.https host ''\n"
      "org.gnome.system.proxy.https port 0\n"
      "org.gnome.system.proxy.socks host 'socks.corp'\n"
      "org.gnome.system.proxy.socks port int32 1080\n"
      "org.gnome.system.proxy.ftp host 'ftp.corp'\n");
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->mode, Settings::Mode::manual);
  EXPECT_EQ(parsed->autoconfigUrl, "http://wpad.corp/proxy.pac");
  EXPECT_EQ(parsed->ignoreHosts, (std::vector<std::string>{"localhost", "127.0.0.0/8", "it's.test"}));
  EXPECT_EQ(parsed->http, (Settings::Server{"proxy.corp", 3128}));
  EXPECT_FALSE(parsed->https.has_value());
  EXPECT_EQ(parsed->socks, (Settings::Server{"socks.corp", 1080}));

  EXPECT_FALSE(parseDesktopProxySettings("").has_value());
  EXPECT_FALSE(parseDesktopProxySettings("org.other.schema key 'x'\n").has_value());
  const auto broken = parseDesktopProxySettings(
      "org.gnome.system.proxy mode 'auto\norg.gnome.system.proxy ignore-hosts ['a',\n"
      "org.gnome.system.proxy.http port 99999\norg.gnome.system.proxy.http host 'h'\n");
  ASSERT_TRUE(broken.has_value());
  EXPECT_EQ(broken->mode, Settings::Mode::none);
  EXPECT_TRUE(broken->ignoreHosts.empty());
  EXPECT_EQ(broken->http, (Settings::Server{"h", 0}));
}

// The real tool over a private settings file (GLib's keyfile back end).
TEST(DesktopProxySettingsTest, ReadsTheSessionsSettingsWithGsettings) {
  if (!runProgram({"gsettings", "list-schemas"}, {}, {}, std::chrono::seconds(10)))
    GTEST_SKIP() << "no gsettings tool";
  char pattern[] = "/tmp/orvanta-gsettings-XXXXXX";
  ASSERT_NE(mkdtemp(pattern), nullptr);
  const std::filesystem::path folder = pattern;
  const char* before = std::getenv("XDG_CONFIG_HOME");
  const std::string configHome = before != nullptr ? before : "";
  ::setenv("GSETTINGS_BACKEND", "keyfile", 1);
  ::setenv("XDG_CONFIG_HOME", folder.c_str(), 1);
  const auto set = [](const std::string& schema, const std::string& key, const std::string& value) {
    std::vector<std::string> environment;
    for (char** v = environ; *v != nullptr; ++v)
      environment.emplace_back(*v);
    auto result =
        runProgram({"gsettings", "set", schema, key, value}, environment, {}, std::chrono::seconds(10));
    ASSERT_TRUE(result && result->exitCode == 0) << (result ? result->errors : std::string("not started"));
  };
  set("org.gnome.system.proxy", "mode", "auto");
  set("org.gnome.system.proxy", "autoconfig-url", "http://127.0.0.1:9/proxy.pac");
  set("org.gnome.system.proxy.https", "host", "secure.corp");
  set("org.gnome.system.proxy.https", "port", "8443");
  const auto settings = readDesktopProxySettings();
  ::unsetenv("GSETTINGS_BACKEND");
  if (configHome.empty())
    ::unsetenv("XDG_CONFIG_HOME");
  else
    ::setenv("XDG_CONFIG_HOME", configHome.c_str(), 1);
  std::filesystem::remove_all(folder);
  ASSERT_TRUE(settings.has_value());
  EXPECT_EQ(settings->mode, Settings::Mode::automatic);
  EXPECT_EQ(settings->autoconfigUrl, "http://127.0.0.1:9/proxy.pac");
  EXPECT_EQ(settings->https, (Settings::Server{"secure.corp", 8443}));
  EXPECT_FALSE(settings->http.has_value());

  EXPECT_FALSE(readDesktopProxySettings("/nonexistent/gsettings").has_value());
}

}  // namespace
}  // namespace platform::net
