#include "platform/update/appcast_parser.h"

#include <charconv>
#include <cstring>

#include <pugixml.hpp>

namespace platform::update {

namespace {

constexpr std::size_t kMaximumItems = 1000;

std::string_view localName(const char* name) {
  const char* colon = std::strrchr(name, ':');
  return colon != nullptr ? std::string_view(colon + 1) : std::string_view(name);
}

pugi::xml_node child(const pugi::xml_node& parent, std::string_view name) {
  for (auto node : parent.children()) {
    if (node.type() == pugi::node_element && localName(node.name()) == name)
      return node;
  }
  return {};
}

pugi::xml_attribute attribute(const pugi::xml_node& node, std::string_view name) {
  for (auto attr : node.attributes()) {
    if (localName(attr.name()) == name)
      return attr;
  }
  return {};
}

std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos)
    return {};
  const auto last = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(first, last - first + 1));
}

std::string childText(const pugi::xml_node& parent, std::string_view name) {
  return trimmed(child(parent, name).child_value());
}

}  // namespace

std::string Appcast::description() const {
  return title + " (" + std::to_string(items.size()) + " items)";
}

orvanta::Expected<Appcast> parseAppcast(std::string_view xml) {
  pugi::xml_document document;
  // No document type processing: a feed has no business defining entities.
  const auto parsed =
      document.load_buffer(xml.data(), xml.size(), pugi::parse_default & ~pugi::parse_doctype);
  if (!parsed)
    return orvanta::Error{std::string("not XML: ") + parsed.description()};
  const auto rss = document.document_element();
  if (localName(rss.name()) != "rss")
    return orvanta::Error{"the document is not an RSS feed"};
  const auto channel = child(rss, "channel");
  if (!channel)
    return orvanta::Error{"the feed has no channel"};
  Appcast appcast;
  appcast.title = childText(channel, "title");
  for (auto node : channel.children()) {
    if (node.type() != pugi::node_element || localName(node.name()) != "item")
      continue;
    if (appcast.items.size() >= kMaximumItems)
      break;
    const auto enclosure = child(node, "enclosure");
    UpdateItem item;
    item.title = childText(node, "title");
    item.archiveUrl = trimmed(attribute(enclosure, "url").value());
    if (item.archiveUrl.empty())
      continue;
    item.buildVersion = childText(node, "version");
    if (item.buildVersion.empty())
      item.buildVersion = trimmed(attribute(enclosure, "version").value());
    item.displayVersion = childText(node, "shortVersionString");
    if (item.displayVersion.empty())
      item.displayVersion = trimmed(attribute(enclosure, "shortVersionString").value());
    item.channel = childText(node, "channel");
    item.os = trimmed(attribute(enclosure, "os").value());
    item.edSignature = trimmed(attribute(enclosure, "edSignature").value());
    const std::string length = trimmed(attribute(enclosure, "length").value());
    if (!length.empty()) {
      std::uint64_t value = 0;
      const auto [end, code] = std::from_chars(length.data(), length.data() + length.size(), value);
      if (code == std::errc() && end == length.data() + length.size())
        item.length = value;
    }
    appcast.items.push_back(std::move(item));
  }
  return appcast;
}

}  // namespace platform::update
