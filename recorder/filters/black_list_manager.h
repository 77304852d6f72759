#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrix {

// Excluded web sites and applications, given by the client when recording starts, and the test whether an
// element belongs to one. The lists are set once at start and only read afterwards.
class BlackListManager {
 public:
  enum class Browser { chrome, firefox, safari };
  static constexpr std::array<std::string_view, 3> kBrowserRawValues = {"Chrome", "Firefox", "Safari"};

  // Sites as the client gave them; applications lower-cased.
  void configure(std::vector<std::string> excludedUrls, std::vector<std::string> excludedProcesses);

  // The site name of an address or entry: lower-cased, without "https://" or "http://" and "www.", up to the
  // first "." ("www.Example.com/x" -> "example"; a text without a dot stays whole).
  static std::string normalizedSite(std::string_view address);
  // The host of an address or entry: lower-cased, without scheme, user, port, path, query and trailing dot.
  static std::string hostName(std::string_view address);
  // Whether the application shows web pages, by its name or identifier.
  static bool isBrowserApplication(std::string_view nameOrIdentifier);

  // Whether an element with this path (which names its application first) and page address is excluded:
  //  - an application entry (".app" removed) that the lower-cased path contains;
  //  - a site entry whose host is the page's host or a parent domain of it;
  //  - the loose test kept from earlier releases: the page's site name contains the entry's, or the
  //  lower-cased
  //    path does;
  //  - with site entries, a page in a browser (`inBrowser`) whose address could not be read.
  bool isExcluded(std::string_view path, std::string_view url, bool inBrowser = false) const;

  std::string currentURL;
  std::optional<Browser> currentBrowserFront;
  std::vector<std::string> urls;
  std::vector<std::string> processes;
};

}  // namespace kestrix
