#include "client/control/reboot/launch_unit.h"

#include <memory>

#include <plist/plist.h>

namespace orvanta {

namespace {

constexpr std::string_view kPlistSuffix = ".plist";

using PlistHandle = std::unique_ptr<void, decltype(&plist_free)>;

std::string_view withoutPlistSuffix(std::string_view name) {
  if (name.size() > kPlistSuffix.size() && name.substr(name.size() - kPlistSuffix.size()) == kPlistSuffix)
    name.remove_suffix(kPlistSuffix.size());
  return name;
}

bool hasControlCharacter(std::string_view text) {
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f)
      return true;
  }
  return false;
}

// The path as a unit setting's value: the service manager expands "%" specifiers in it.
std::optional<std::string> unitPath(std::string_view path) {
  if (path.empty() || path.front() != '/' || hasControlCharacter(path))
    return std::nullopt;
  std::string value;
  for (char c : path) {
    if (c == '%')
      value += '%';
    value += c;
  }
  return value;
}

}  // namespace

std::string LaunchUnit::unitName() const {
  return std::string(withoutPlistSuffix(label)) + ".service";
}

std::string LaunchUnit::codeFileName() const {
  return std::string(withoutPlistSuffix(label)) + ".code";
}

std::optional<std::string> LaunchUnit::quotedArgument(std::string_view argument) {
  if (hasControlCharacter(argument))
    return std::nullopt;
  std::string word = "\"";
  for (char c : argument) {
    switch (c) {
      case '\\':
        word += "\\\\";
        break;
      case '"':
        word += "\\\"";
        break;
      case '%':
        word += "%%";
        break;
      case '$':
        word += "$$";
        break;
      default:
        word += c;
    }
  }
  word += '"';
  return word;
}

std::optional<std::string> LaunchUnit::unitFileText() const {
  std::string execStart;
  for (const auto& argument : programArguments) {
    auto word = quotedArgument(argument);
    if (!word)
      return std::nullopt;
    if (!execStart.empty())
      execStart += ' ';
    execStart += *word;
  }
  if (execStart.empty() || (loginWindow && onlyForUser.empty()) || hasControlCharacter(onlyForUser))
    return std::nullopt;
  std::optional<std::string> input;
  if (!standardInputFile.empty() && !(input = unitPath(standardInputFile)))
    return std::nullopt;

  std::string text = "[Unit]\nDescription=" + label + "\n";
  if (!onlyForUser.empty())
    text += "ConditionUser=" + onlyForUser + "\n";
  text += "After=graphical-session.target\nPartOf=graphical-session.target\n\n";
  text += "[Service]\nType=simple\nExecStart=" + execStart + "\n";
  if (input)
    text += "StandardInput=file:" + *input + "\n";
  if (loginWindow)
    text += "Restart=always\nRestartSec=1\n";
  text += "\n[Install]\nWantedBy=graphical-session.target\n";
  return text;
}

std::optional<std::string> LaunchUnit::propertyListXml() const {
  PlistHandle dictionary(plist_new_dict(), &plist_free);
  plist_t arguments = plist_new_array();
  for (const auto& argument : programArguments)
    plist_array_append_item(arguments, plist_new_string(argument.c_str()));
  if (loginWindow) {
    plist_dict_set_item(dictionary.get(), "KeepAlive", plist_new_bool(1));
    plist_dict_set_item(dictionary.get(), "Label", plist_new_string(label.c_str()));
    plist_dict_set_item(dictionary.get(), "LimitLoadToSessionType", plist_new_string("LoginWindow"));
    plist_dict_set_item(dictionary.get(), "ProgramArguments", arguments);
    plist_dict_set_item(dictionary.get(), "RunAtLoad", plist_new_bool(1));
  } else {
    plist_dict_set_item(dictionary.get(), "Label", plist_new_string(label.c_str()));
    plist_dict_set_item(dictionary.get(), "ProgramArguments", arguments);
    plist_dict_set_item(dictionary.get(), "RunAtLoad", plist_new_bool(1));
    plist_dict_set_item(dictionary.get(), "LaunchOnlyOnce", plist_new_bool(0));
  }
  if (!standardInputFile.empty())
    plist_dict_set_item(dictionary.get(), "StandardInPath", plist_new_string(standardInputFile.c_str()));
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(dictionary.get(), &xml, &length);
  if (xml == nullptr)
    return std::nullopt;
  std::string data(xml, length);
  plist_to_xml_free(xml);
  return data;
}

}  // namespace orvanta
