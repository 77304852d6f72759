#include "recorder/filters/black_list_manager.h"

#include <gtest/gtest.h>

namespace kestrix {
namespace {

TEST(BlackListManager, SiteNamesAndHosts) {
  struct Case {
    const char* address;
    const char* site;
    const char* host;
  };
  const Case cases[] = {
      {"https://www.Example.com/path?q=1", "example", "www.example.com"},
      {"example.com", "example", "example.com"},
      {"http://m.example.com:8080/x", "m", "m.example.com"},
      {"localhost:3000/app", "localhost:3000/app", "localhost"},
      {"HTTPS://User:pw@Bank.Example.ORG./login", "user:pw@bank", "bank.example.org"},
      {"ftp://files.example.net/a", "ftp://files", "files.example.net"},
      {"", "", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BlackListManager::normalizedSite(c.address), c.site) << c.address;
    EXPECT_EQ(BlackListManager::hostName(c.address), c.host) << c.address;
  }
}

TEST(BlackListManager, ExclusionRules) {
  struct Case {
    const char* name;
    std::vector<std::string> urls;
    std::vector<std::string> processes;
    const char* path;
    const char* url;
    bool inBrowser;
    bool excluded;
  };
  const std::vector<Case> cases = {
      {"nothing listed", {}, {}, "Application:Notes -> Window:Todo", "https://bank.example.com", true, false},
      {"application by path", {}, {"Notes.app"}, "Application:Notes -> Window:Todo", "", false, true},
      {"application name in another window title",
       {},
       {"notes.app"},
       "Application:Editor -> Window:meeting notes",
       "",
       false,
       true},
      {"application not in path", {}, {"notes"}, "Application:Editor -> Window:Report", "", false, false},
      {"an entry that is empty once cleaned excludes nothing",
       {},
       {".app", ""},
       "Application:Editor",
       "",
       false,
       false},
      {"same host",
       {"bank.example.com"},
       {},
       "Application:Browser -> Window:Login",
       "https://bank.example.com/x",
       true,
       true},
      {"subdomain of an entry",
       {"example.com"},
       {},
       "Application:Browser",
       "https://login.example.com/",
       true,
       true},
      {"host rule ignores case, port and scheme of the entry",
       {"HTTPS://Bank.Example.com:443/"},
       {},
       "Application:Browser",
       "http://secure.bank.example.com:8443/a",
       true,
       true},
      {"www entry and another subdomain: only the path can tell",
       {"https://www.example.com/"},
       {},
       "Application:Browser -> Window:Start",
       "https://m.example.com/",
       true,
       false},
      {"www entry, the path names the site",
       {"https://www.example.com/"},
       {},
       "Application:Browser -> Window:Example - News",
       "https://m.example.com/",
       true,
       true},
      {"loose rule: site name contains the entry's",
       {"bank"},
       {},
       "Application:Browser",
       "https://mybank.org/",
       true,
       true},
      {"a look-alike host is no subdomain, but the loose rule still takes it",
       {"example.com"},
       {},
       "Application:Browser",
       "https://notexample.org/",
       true,
       true},
      {"another site", {"example.com"}, {}, "Application:Browser", "https://other.org/", true, false},
      {"unreadable page address in a browser",
       {"bank.example.com"},
       {},
       "Application:Browser -> Window:Login",
       "",
       true,
       true},
      {"no page address outside a browser: only the path",
       {"bank.example.com"},
       {},
       "Application:Editor -> Window:Report",
       "",
       false,
       false},
      {"an entry without a site name excludes nothing",
       {"https://"},
       {},
       "Application:Browser",
       "https://other.org/",
       true,
       false},
  };
  for (const auto& c : cases) {
    BlackListManager manager;
    manager.configure(c.urls, c.processes);
    EXPECT_EQ(manager.isExcluded(c.path, c.url, c.inBrowser), c.excluded) << c.name;
  }
}

TEST(BlackListManager, ApplicationsAreKeptLowerCasedSitesAsGiven) {
  BlackListManager manager;
  manager.configure({"Example.COM"}, {"Safari", "NOTES.app"});
  EXPECT_EQ(manager.processes, (std::vector<std::string>{"safari", "notes.app"}));
  EXPECT_EQ(manager.urls, (std::vector<std::string>{"Example.COM"}));
  EXPECT_EQ(manager.currentURL, "");
  EXPECT_FALSE(manager.currentBrowserFront.has_value());
}

TEST(BlackListManager, BrowsersAreKnownByNameOrIdentifier) {
  EXPECT_TRUE(BlackListManager::isBrowserApplication("Firefox"));
  EXPECT_TRUE(BlackListManager::isBrowserApplication("org.chromium.Chromium"));
  EXPECT_TRUE(BlackListManager::isBrowserApplication("google-chrome"));
  EXPECT_FALSE(BlackListManager::isBrowserApplication("org.example.Editor"));
}

}  // namespace
}  // namespace kestrix
