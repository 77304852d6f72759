#include "client/filetransfer/upload_screening.h"

#include <algorithm>

#include "platform/text/user_perceived_characters.h"

namespace orvanta {

namespace {

std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

std::vector<std::string> blockedExtensions(std::string_view text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(",; \n\t", start);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view piece = text.substr(start, end - start);
    while (!piece.empty() && isSpace(piece.front()))
      piece.remove_prefix(1);
    while (!piece.empty() && isSpace(piece.back()))
      piece.remove_suffix(1);
    while (!piece.empty() && piece.front() == '.')
      piece.remove_prefix(1);
    if (!piece.empty()) {
      std::string entry = lowerAscii(std::string(piece));
      if (std::find(result.begin(), result.end(), entry) == result.end())
        result.push_back(std::move(entry));
    }
    start = end + 1;
  }
  return result;
}

std::string lowerCasedExtension(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  const auto dot = name.rfind('.');
  if (dot == std::string::npos)
    return {};
  return lowerAscii(name.substr(dot + 1));
}

ScanFilesResult scanFiles(const std::vector<FileItem>& files, std::string_view blacklistText) {
  const auto blocked = blockedExtensions(blacklistText);
  ScanFilesResult result;
  std::vector<BlockedFileItem> byLimit;
  for (const auto& file : files) {
    if (file.localFilePath) {
      const auto extension = lowerCasedExtension(*file.localFilePath);
      if (!extension.empty() && std::find(blocked.begin(), blocked.end(), extension) != blocked.end()) {
        result.blocked.push_back({newFileItemId(), file, {BlockFileReason::Kind::extensionNotAllowed, 0}});
        continue;
      }
    }
    if (file.size && *file.size > kMaxUploadBytes) {
      byLimit.push_back({newFileItemId(), file, {BlockFileReason::Kind::sizeTooLarge, kMaxUploadBytes}});
    } else if (platform::userPerceivedCharacterCount(file.name) >
               static_cast<std::size_t>(kMaxUploadNameCharacters)) {
      byLimit.push_back(
          {newFileItemId(), file, {BlockFileReason::Kind::fileNameLengthExceeded, kMaxUploadNameCharacters}});
    } else {
      result.allowed.push_back(file);
    }
  }
  result.blocked.insert(result.blocked.end(), byLimit.begin(), byLimit.end());
  return result;
}

}  // namespace orvanta
