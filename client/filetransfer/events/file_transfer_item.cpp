#include "client/filetransfer/events/file_transfer_item.h"

#include <limits>

#include <fmt/format.h>

namespace orvanta {

namespace {

using Json = nlohmann::json;

// Reads one required member; on a fault leaves `error` set and returns nothing.
class Reader {
 public:
  Reader(const Json& object, std::string path, std::optional<std::string>& error)
      : object_(object), path_(std::move(path)), error_(error) {
    if (!object_.is_object())
      fail(path_, "expected an object");
  }

  const Json* member(const char* key) {
    if (error_)
      return nullptr;
    auto found = object_.find(key);
    if (found == object_.end()) {
      fail(where(key), "the key is missing");
      return nullptr;
    }
    return &*found;
  }

  std::string text(const char* key) {
    const Json* value = member(key);
    if (!value)
      return {};
    if (!value->is_string()) {
      fail(where(key), "expected a string");
      return {};
    }
    return value->get<std::string>();
  }

  std::int64_t integer(const char* key) {
    const Json* value = member(key);
    if (!value)
      return 0;
    if (value->is_number_integer() && value->is_number_unsigned()) {
      auto number = value->get<std::uint64_t>();
      if (number <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
        return static_cast<std::int64_t>(number);
      fail(where(key), "the integer does not fit 64 bits");
      return 0;
    }
    if (!value->is_number_integer()) {
      fail(where(key), "expected an integer");
      return 0;
    }
    return value->get<std::int64_t>();
  }

  std::string where(const char* key) const { return path_.empty() ? key : path_ + "." + key; }

 private:
  void fail(const std::string& at, const char* what) {
    if (!error_)
      error_ = fmt::format("{}: {}", at, what);
  }

  const Json& object_;
  std::string path_;
  std::optional<std::string>& error_;
};

FileTransferItem decodeItem(const Json& json, std::size_t index, std::optional<std::string>& error) {
  FileTransferItem item;
  Reader entry(json, fmt::format("[{}]", index), error);
  item.timestamp = entry.integer("ts");
  const Json* value = entry.member("value");
  if (!value)
    return item;
  Reader fields(*value, entry.where("value"), error);
  item.value.mimetype = fields.text("mimetype");
  item.value.name = fields.text("name");
  item.value.size = fields.integer("size");
  item.value.uploadTime = fields.integer("upload_time");
  const Json* uploader = fields.member("uploader");
  if (!uploader)
    return item;
  Reader person(*uploader, fields.where("uploader"), error);
  item.value.uploader.id = person.text("id");
  item.value.uploader.name = person.text("name");
  item.value.uploader.type = person.text("type");
  return item;
}

}  // namespace

nlohmann::json FileTransferItem::toJSON() const {
  return Json{
      {"ts", timestamp},
      {"value",
       {{"mimetype", value.mimetype},
        {"name", value.name},
        {"size", value.size},
        {"upload_time", value.uploadTime},
        {"uploader",
         {{"id", value.uploader.id}, {"name", value.uploader.name}, {"type", value.uploader.type}}}}}};
}

FileTransferItemsDecoding decodeFileTransferItems(const nlohmann::json& list) {
  FileTransferItemsDecoding result;
  if (!list.is_array()) {
    result.error = "expected a list of file entries";
    return result;
  }
  result.items.reserve(list.size());
  for (std::size_t index = 0; index < list.size(); ++index) {
    auto item = decodeItem(list[index], index, result.error);
    if (result.error) {
      result.items.clear();
      return result;
    }
    result.items.push_back(std::move(item));
  }
  return result;
}

FileTransferItemsDecoding decodeFileTransferItems(std::string_view jsonText) {
  auto json = Json::parse(jsonText.begin(), jsonText.end(), nullptr, false);
  if (json.is_discarded())
    return {{}, std::string("the data is not valid JSON")};
  return decodeFileTransferItems(json);
}

}  // namespace orvanta
