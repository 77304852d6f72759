#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvanta {

// The multipart form of an upload: the text fields, then one file part whose bytes go between `head()` and
// `tail()`. The boundary is fixed by the file's id, so the same file always gets the same form.
class MultipartForm final {
 public:
  using Field = std::pair<std::string, std::string>;

  // Nothing when a field's name or value holds CR or LF: they would end that section's header early.
  static std::optional<MultipartForm> make(std::string fileId,
                                           std::vector<Field> fields,
                                           std::string_view fileName);

  // "Boundary-" and the file's id.
  const std::string& boundary() const { return boundary_; }
  std::string contentType() const { return "multipart/form-data; boundary=" + boundary_; }
  // Everything before the file's bytes, and everything after them.
  const std::string& head() const { return head_; }
  const std::string& tail() const { return tail_; }
  std::uint64_t size(std::uint64_t fileBytes) const { return head_.size() + fileBytes + tail_.size(); }

  // The file-name parameter: `"` as %22, CR as %0D and LF as %0A, so the name cannot leave its quotes.
  static std::string escapedFileName(std::string_view name);

 private:
  MultipartForm() = default;

  std::string boundary_;
  std::string head_;
  std::string tail_;
};

}  // namespace orvanta
