#include "agent/service/config_plist.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

namespace tarsel::config_plist {

namespace {

struct PlistFree {
  void operator()(plist_t node) const { plist_free(node); }
};
using PlistHandle = std::unique_ptr<void, PlistFree>;

// libplist's text readers abort on a name or text with a zero byte inside; its XML writer copies them whole,
// so such a byte shows in the XML form before any reader sees it.
bool holdsZeroByte(plist_t root) {
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(root, &xml, &length);
  if (xml == nullptr)
    return true;
  const bool found = std::string_view(xml, length).find('\0') != std::string_view::npos;
  plist_to_xml_free(xml);
  return found;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const std::size_t size = text.size();
  std::size_t i = 0;
  while (i < size) {
    const uint8_t lead = bytes[i];
    std::size_t follow = 0;
    uint32_t codePoint = 0;
    if (lead < 0x80) {
      ++i;
      continue;
    } else if ((lead & 0xE0) == 0xC0) {
      follow = 1;
      codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      follow = 2;
      codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      follow = 3;
      codePoint = lead & 0x07;
    } else {
      return false;
    }
    if (i + follow >= size)
      return false;
    for (std::size_t k = 1; k <= follow; ++k) {
      if ((bytes[i + k] & 0xC0) != 0x80)
        return false;
      codePoint = (codePoint << 6) | (bytes[i + k] & 0x3F);
    }
    static constexpr uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (codePoint < kSmallest[follow] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
      return false;
    i += follow + 1;
  }
  return true;
}

std::optional<ConfigDictionary> read(std::string_view bytes) {
  if (bytes.empty() || bytes.size() > std::numeric_limits<uint32_t>::max())
    return std::nullopt;
  plist_t raw = nullptr;
  plist_from_memory(bytes.data(), static_cast<uint32_t>(bytes.size()), &raw);
  PlistHandle root(raw);
  if (!root || plist_get_node_type(root.get()) != PLIST_DICT || holdsZeroByte(root.get()))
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
    // Texts only: a name or value that is no UTF-8 would not survive the next write unchanged.
    if (!isValidUtf8(name)) {
      allTexts = false;
      break;
    }
    if (value == nullptr || plist_get_node_type(value) != PLIST_STRING) {
      allTexts = false;
      break;
    }
    // By pointer and length: libplist's copying reader aborts on a text with a zero byte inside.
    uint64_t length = 0;
    const char* text = plist_get_string_ptr(value, &length);
    if (text == nullptr || std::string_view(text, length).find('\0') != std::string_view::npos ||
        !isValidUtf8(std::string_view(text, length))) {
      allTexts = false;
      break;
    }
    config[std::move(name)] = std::string(text, length);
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
