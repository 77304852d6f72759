#include "client/backend/organization_allow_list.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "client/config/command_line_arguments.h"
#include "client/framework/storage/user_defaults.h"

namespace orvanta {

namespace {

constexpr std::string_view kAllowedKey = "OrganizationIDs";
constexpr std::string_view kLastUsedKey = "LastUsedOrganizationID";
constexpr const char* kEnvironmentVariable = "ORVANTA_SUPPORT_ALLOWED_ORG_IDS";

std::optional<std::string> processEnvironment(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

}  // namespace

PKGOrganizationIDValidator::PKGOrganizationIDValidator()
    : PKGOrganizationIDValidator(UserDefaults::standard(), processEnvironment) {}

PKGOrganizationIDValidator::PKGOrganizationIDValidator(UserDefaults& defaults, Environment environment)
    : defaults_(defaults), environment_(std::move(environment)) {}

bool PKGOrganizationIDValidator::isAllowed(const std::string& organizationID) {
  auto list = PKGOrganizationIDStore::allowedOrganizationIDs(defaults_);
  if ((!list || list->empty()) && environment_)
    if (auto fromEnvironment = environment_(kEnvironmentVariable))
      list = std::move(fromEnvironment);
  bool allowed = !list || list->empty();
  if (!allowed) {
    size_t start = 0;
    while (!allowed) {
      const size_t comma = list->find(',', start);
      allowed = list->compare(start, comma == std::string::npos ? std::string::npos : comma - start,
                              organizationID) == 0;
      if (comma == std::string::npos)
        break;
      start = comma + 1;
    }
  }
  if (allowed)
    defaults_.set(kLastUsedKey, organizationID);
  return allowed;
}

std::optional<std::string> PKGOrganizationIDStore::allowedOrganizationIDs(const UserDefaults& defaults) {
  return defaults.string(kAllowedKey);
}

std::optional<std::string> PKGOrganizationIDStore::lastUsedOrganizationID(const UserDefaults& defaults) {
  return defaults.string(kLastUsedKey);
}

bool PKGOrganizationIDStore::handleCommandLine(const CommandLineArguments& arguments,
                                               UserDefaults& defaults,
                                               std::ostream& out) {
  const auto& all = arguments.arguments();
  if (std::find(all.begin(), all.end(), "getAllowedOrgIDs") != all.end()) {
    if (auto list = allowedOrganizationIDs(defaults))
      out << "allowedOrgIDs: '" << *list << "'\n";
    else
      out << "allowedOrgIDs is not specified.\n";
    return true;
  }
  auto value = arguments.value("setAllowedOrgIDs");
  if (!value)
    return false;
  if (value->empty()) {
    defaults.remove(kAllowedKey);
    out << "allowedOrgIDs is cleared. No organization ID restrictions\n";
  } else {
    defaults.set(kAllowedKey, *value);
    out << "updated allowedOrgIDs: '" << *value << "'\n";
  }
  return true;
}

bool PKGOrganizationIDStore::handleCommandLine() {
  return handleCommandLine(CommandLineArguments::shared(), UserDefaults::standard(), std::cout);
}

}  // namespace orvanta
