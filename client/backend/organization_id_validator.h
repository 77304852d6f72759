#pragma once

#include <string>

namespace orvanta {

// Decides whether a discovered session's organisation (its identifier as decimal text) may be joined.
class BackendServiceOrganizationIDValidator {
 public:
  virtual ~BackendServiceOrganizationIDValidator() = default;
  virtual bool isAllowed(const std::string& organizationID) = 0;
};

// Allows every organisation.
class DefaultOrganizationIDValidator final : public BackendServiceOrganizationIDValidator {
 public:
  bool isAllowed(const std::string&) override { return true; }
};

}  // namespace orvanta
