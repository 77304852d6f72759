// Feeds arbitrary bytes as the session's blocked-extension text and as a picked file's name: screening must
// never crash, every file must come out exactly once, and a listed extension must always be blocked.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "client/filetransfer/upload_screening.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const auto split = input.find('\0');
  const std::string blacklist = input.substr(0, split);
  const std::string name = split == std::string::npos ? "file.txt" : input.substr(split + 1);

  auto extensions = orvanta::blockedExtensions(blacklist);
  for (const auto& extension : extensions) {
    if (extension.empty() || extension.front() == '.' ||
        extension.find_first_of(",; \n\t") != std::string::npos)
      std::abort();
  }

  orvanta::FileItem file;
  file.id = orvanta::newFileItemId();
  file.name = name;
  file.size = static_cast<std::int64_t>(size) * 100'000'000;
  if (name.find('/') == std::string::npos && !name.empty())
    file.localFilePath = std::filesystem::path("/picked") / name;
  auto result = orvanta::scanFiles({file}, blacklist);
  if (result.allowed.size() + result.blocked.size() != 1)
    std::abort();

  if (!extensions.empty()) {
    orvanta::FileItem listed = file;
    listed.name = "x." + extensions.front();
    listed.localFilePath = "/picked/x." + extensions.front();
    listed.size = 1;
    auto blocked = orvanta::scanFiles({listed}, blacklist);
    // A file's extension is the text after its last dot, so only an entry without a dot of its own (and
    // without a "/", which no file name holds) can name one.
    if (extensions.front().find_first_of("./") == std::string::npos &&
        (blocked.blocked.size() != 1 ||
         blocked.blocked[0].reason.kind != orvanta::BlockFileReason::Kind::extensionNotAllowed))
      std::abort();
  }
  return 0;
}
