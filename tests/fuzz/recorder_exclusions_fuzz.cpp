// The excluded sites and applications come from the service through the client, and page addresses from other
// applications: any texts must give an answer, never a crash. Input: lines; the first is the element path,
// the second the page address, the rest excluded entries (a leading "!" marks an application).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "recorder/filters/black_list_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    auto end = text.find('\n', start);
    lines.emplace_back(
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos)
      break;
    start = end + 1;
  }
  while (lines.size() < 2)
    lines.emplace_back();
  std::vector<std::string> urls;
  std::vector<std::string> processes;
  for (std::size_t i = 2; i < lines.size(); ++i) {
    if (!lines[i].empty() && lines[i][0] == '!')
      processes.push_back(lines[i].substr(1));
    else
      urls.push_back(lines[i]);
  }
  kestrix::BlackListManager manager;
  manager.configure(urls, processes);
  (void)manager.isExcluded(lines[0], lines[1], true);
  (void)manager.isExcluded(lines[0], lines[1], false);
  (void)kestrix::BlackListManager::hostName(lines[1]);
  (void)kestrix::BlackListManager::normalizedSite(lines[1]);
  return 0;
}
