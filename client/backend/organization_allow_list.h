#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "client/backend/organization_id_validator.h"

namespace orvanta {

class CommandLineArguments;
class UserDefaults;

// The organisations an administrator lets the client join: one comma-separated text in the user defaults
// ("OrganizationIDs"), else in ORVANTA_SUPPORT_ALLOWED_ORG_IDS. Nothing or an empty text: no restriction.
// Pieces are compared exactly (no trimming), so "7, 9" allows 7 and " 9".
class PKGOrganizationIDValidator final : public BackendServiceOrganizationIDValidator {
 public:
  using Environment = std::function<std::optional<std::string>(const char* name)>;

  // The standard user defaults and the process environment.
  PKGOrganizationIDValidator();
  PKGOrganizationIDValidator(UserDefaults& defaults, Environment environment);

  // An allowed identifier is kept as "LastUsedOrganizationID"; a refused one changes nothing.
  bool isAllowed(const std::string& organizationID) override;

 private:
  UserDefaults& defaults_;
  Environment environment_;
};

class PKGOrganizationIDStore final {
 public:
  static std::optional<std::string> allowedOrganizationIDs(const UserDefaults& defaults);
  static std::optional<std::string> lastUsedOrganizationID(const UserDefaults& defaults);

  // Serves the verbs "getAllowedOrgIDs" (a bare argument; it wins over the other) and "setAllowedOrgIDs=<list>"
  // (empty: clears), printing one line to `out`. True when a verb was served: the program then ends with
  // status 0 before start-up.
  static bool handleCommandLine(const CommandLineArguments& arguments,
                                UserDefaults& defaults,
                                std::ostream& out);
  // The process's command line, the standard user defaults, standard output.
  static bool handleCommandLine();
};

}  // namespace orvanta
