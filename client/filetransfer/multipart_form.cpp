#include "client/filetransfer/multipart_form.h"

namespace orvanta {
namespace {

bool breaksLine(std::string_view text) {
  return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

std::string MultipartForm::escapedFileName(std::string_view name) {
  std::string escaped;
  escaped.reserve(name.size());
  for (char c : name) {
    switch (c) {
      case '"':
        escaped += "%22";
        break;
      case '\r':
        escaped += "%0D";
        break;
      case '\n':
        escaped += "%0A";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

std::optional<MultipartForm> MultipartForm::make(std::string fileId,
                                                 std::vector<Field> fields,
                                                 std::string_view fileName) {
  for (const auto& [name, value] : fields) {
    if (breaksLine(name) || breaksLine(value) || name.find('"') != std::string::npos)
      return std::nullopt;
  }
  MultipartForm form;
  form.boundary_ = "Boundary-" + fileId;
  const std::string crlf = "\r\n";
  for (const auto& [name, value] : fields) {
    form.head_ += "--" + form.boundary_ + crlf;
    form.head_ += "Content-Disposition: form-data; name=\"" + name + "\"" + crlf + crlf;
    form.head_ += value + crlf;
  }
  form.head_ += "--" + form.boundary_ + crlf;
  form.head_ +=
      "Content-Disposition: form-data; name=\"file\"; filename=\"" + escapedFileName(fileName) + "\"" + crlf;
  form.head_ += "Content-Type: application/octet-stream" + crlf + crlf;
  form.tail_ = crlf + "--" + form.boundary_ + "--" + crlf;
  return form;
}

}  // namespace orvanta
