#include "recorder/filters/black_list_manager.h"

#include <algorithm>
#include <cctype>

namespace kestrix {
namespace {

std::string lowerCased(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  return lower;
}

bool startsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string withoutAll(std::string text, std::string_view part) {
  for (auto found = text.find(part); found != std::string::npos; found = text.find(part, found))
    text.erase(found, part.size());
  return text;
}

}  // namespace

void BlackListManager::configure(std::vector<std::string> excludedUrls,
                                 std::vector<std::string> excludedProcesses) {
  urls = std::move(excludedUrls);
  processes.clear();
  for (const auto& process : excludedProcesses)
    processes.push_back(lowerCased(process));
}

std::string BlackListManager::normalizedSite(std::string_view address) {
  std::string site = lowerCased(address);
  if (startsWith(site, "https://"))
    site.erase(0, 8);
  else if (startsWith(site, "http://"))
    site.erase(0, 7);
  if (startsWith(site, "www."))
    site.erase(0, 4);
  auto dot = site.find('.');
  return dot == std::string::npos ? site : site.substr(0, dot);
}

std::string BlackListManager::hostName(std::string_view address) {
  std::string host = lowerCased(address);
  if (auto scheme = host.find("://"); scheme != std::string::npos)
    host.erase(0, scheme + 3);
  host = host.substr(0, host.find_first_of("/?#"));
  if (auto user = host.rfind('@'); user != std::string::npos)
    host.erase(0, user + 1);
  if (startsWith(host, "[")) {
    host = host.substr(0, host.find(']') == std::string::npos ? host.size() : host.find(']') + 1);
  } else if (auto port = host.find(':'); port != std::string::npos) {
    host.erase(port);
  }
  while (!host.empty() && host.back() == '.')
    host.pop_back();
  return host;
}

bool BlackListManager::isBrowserApplication(std::string_view nameOrIdentifier) {
  static constexpr std::string_view kBrowsers[] = {"chrome",   "chromium", "firefox",  "safari",
                                                   "brave",    "opera",    "vivaldi",  "edge",
                                                   "epiphany", "falkon",   "konqueror"};
  auto lower = lowerCased(nameOrIdentifier);
  return std::any_of(std::begin(kBrowsers), std::end(kBrowsers),
                     [&](std::string_view browser) { return lower.find(browser) != std::string::npos; });
}

bool BlackListManager::isExcluded(std::string_view path, std::string_view url, bool inBrowser) const {
  auto lowerPath = lowerCased(path);
  for (const auto& process : processes) {
    auto name = withoutAll(process, ".app");
    // An entry that is empty once cleaned would match every path and end all recording.
    if (!name.empty() && lowerPath.find(name) != std::string::npos)
      return true;
  }
  if (urls.empty())
    return false;
  if (inBrowser && url.empty())
    return true;
  auto pageHost = hostName(url);
  auto site = normalizedSite(url);
  for (const auto& entry : urls) {
    auto entryHost = hostName(entry);
    if (!entryHost.empty() && !pageHost.empty() &&
        (pageHost == entryHost || endsWith(pageHost, "." + entryHost)))
      return true;
    auto entrySite = normalizedSite(entry);
    if (entrySite.empty())
      continue;
    if (site.find(entrySite) != std::string::npos || lowerPath.find(entrySite) != std::string::npos)
      return true;
  }
  return false;
}

}  // namespace kestrix
