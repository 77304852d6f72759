#include "agent/service/config_plist.h"

#include <plist/plist.h>

#include <cstdlib>
#include <limits>
#include <memory>

namespace tarsel::config_plist {

namespace {

struct PlistFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using PlistHandle = std::unique_ptr<void, PlistFree>;

}  // namespace

std::optional<ConfigDictionary> read(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max())
    return std::nullopt;
  plist_t raw = nullptr;
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &raw);
  PlistHandle root(raw);
  if (!root || plist_get_node_type(root.get()) != PLIST_DICT)
    return std::nullopt;

  ConfigDictionary config;
  plist_dict_iter iterator = nullptr;
  plist_dict_new_iter(root.get(), &iterator);
  if (iterator == nullptr)
    return std::nullopt;
  bool allTexts = true;
  for (;;) {
    char* key = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(root.get(), iterator, &key, &value);
    if (key == nullptr)
      break;
    std::string name(key);
    std::free(key);
    if (value == nullptr || plist_get_node_type(value) != PLIST_STRING) {
      allTexts = false;
      break;
    }
    char* text = nullptr;
    plist_get_string_val(value, &text);
    if (text == nullptr) {
      allTexts = false;
      break;
    }
    config[std::move(name)] = text;
    std::free(text);
  }
  std::free(iterator);
  if (!allTexts)
    return std::nullopt;
  return config;
}

std::string writeBinary(const ConfigDictionary& config) {
  PlistHandle root(plist_new_dict());
  for (const auto& [name, value] : config)
    plist_dict_set_item(root.get(), name.c_str(), plist_new_string(value.c_str()));
  char* bytes = nullptr;
  uint32_t length = 0;
  plist_to_bin(root.get(), &bytes, &length);
  if (bytes == nullptr)
    return {};
  std::string result(bytes, length);
  plist_to_bin_free(bytes);
  return result;
}

}  // namespace tarsel::config_plist
