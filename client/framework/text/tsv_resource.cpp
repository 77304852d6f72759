#include "client/framework/text/tsv_resource.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "base/file_io.h"
#include "client/logging/logging.h"

namespace orvanta {

namespace {

constexpr std::string_view kTsvResourceComponent = "Internationalization";

bool isValidUTF8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    size_t length = 0;
    uint32_t codePoint = 0;
    if (byte < 0x80) {
      ++i;
      continue;
    } else if ((byte & 0xe0) == 0xc0) {
      length = 2;
      codePoint = byte & 0x1f;
    } else if ((byte & 0xf0) == 0xe0) {
      length = 3;
      codePoint = byte & 0x0f;
    } else if ((byte & 0xf8) == 0xf0) {
      length = 4;
      codePoint = byte & 0x07;
    } else {
      return false;
    }
    if (i + length > text.size())
      return false;
    for (size_t j = 1; j < length; ++j) {
      auto next = static_cast<unsigned char>(text[i + j]);
      if ((next & 0xc0) != 0x80)
        return false;
      codePoint = (codePoint << 6) | (next & 0x3f);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
    if ((length == 2 && codePoint < 0x80) || (length == 3 && codePoint < 0x800) ||
        (length == 4 && codePoint < 0x10000) || codePoint > 0x10ffff ||
        (codePoint >= 0xd800 && codePoint <= 0xdfff))
      return false;
    i += length;
  }
  return true;
}

std::vector<std::string> split(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (;;) {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, end - start));
    start = end + separator.size();
  }
}

// The file's bytes, or the system's description of why it could not be read.
class ReadOutcome {
 public:
  explicit ReadOutcome(std::string bytes) : bytes_(std::move(bytes)), ok_(true) {}
  static ReadOutcome failure(int code) {
    ReadOutcome outcome{std::string()};
    outcome.ok_ = false;
    outcome.error_ = std::strerror(code);
    return outcome;
  }
  explicit operator bool() const { return ok_; }
  const std::string& operator*() const { return bytes_; }
  const std::string& error() const { return error_; }

 private:
  std::string bytes_;
  bool ok_ = false;
  std::string error_;
};

ReadOutcome readWholeFile(const std::filesystem::path& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0)
    return ReadOutcome::failure(errno);
  std::string bytes;
  if (int code = file_io::readToEnd(fd, bytes); code != 0) {
    ::close(fd);
    return ReadOutcome::failure(code);
  }
  ::close(fd);
  return ReadOutcome(std::move(bytes));
}

std::optional<std::filesystem::path> executableDirectory() {
  std::error_code error;
  auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error)
    return std::nullopt;
  return executable.parent_path();
}

}  // namespace

std::optional<std::filesystem::path> translationTablesDirectory() {
  if (const char* overridden = std::getenv("ORVANTA_I18N_DIR"); overridden != nullptr && *overridden != '\0')
    return std::filesystem::path(overridden);
  auto directory = executableDirectory();
  if (!directory)
    return std::nullopt;
  // The program's folder and a few parents: <prefix>/bin/Orvanta finds <prefix>/share/orvanta/i18n, and a
  // binary deep in the build tree finds the copy at the top of the build tree.
  constexpr int kLevels = 5;
  auto candidate = *directory;
  for (int level = 0; level < kLevels; ++level) {
    std::error_code error;
    auto tables = candidate / "share" / "orvanta" / "i18n";
    if (std::filesystem::is_directory(tables, error))
      return tables;
    if (!candidate.has_parent_path() || candidate.parent_path() == candidate)
      break;
    candidate = candidate.parent_path();
  }
  return std::nullopt;
}

TSVResource::TSVResource(std::string resourceFileName, std::string resourceFileType)
    : TSVResource(std::move(resourceFileName), std::move(resourceFileType), translationTablesDirectory()) {}

TSVResource::TSVResource(std::string name,
                         std::string type,
                         const std::optional<std::filesystem::path>& directory)
    : resourceFileName(std::move(name)), resourceFileType(std::move(type)) {
  if (!directory)
    return;
  auto path = *directory / (resourceFileName + "." + resourceFileType);
  std::error_code error;
  if (!std::filesystem::exists(path, error))
    return;

  auto contents = readWholeFile(path);
  if (!contents) {
    Logging::shared().logger().error(
        kTsvResourceComponent,
        "\nError reading " + resourceFileName + "." + resourceFileType + " file: " + contents.error());
    return;
  }
  const std::string& text = *contents;
  if (!isValidUTF8(text))
    return;

  for (auto& row : split(text, "\r\n"))
    data.push_back(split(row, "\t"));
  if (data.size() >= 2)
    supportedLanguages.assign(data[1].begin() + 1, data[1].end());
}

}  // namespace orvanta
