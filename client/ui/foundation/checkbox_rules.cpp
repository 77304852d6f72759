#include "client/ui/foundation/checkbox_rules.h"

namespace orvanta {

CheckboxRules::Roles CheckboxRules::checkboxRoles(bool tinted) {
  if (tinted)
    return {"checkboxActive", "", ""};
  return {"checkboxActive", "checkboxBorderActive", "checkboxMarkActive"};
}

CheckboxRules::Roles CheckboxRules::chatCheckboxRoles(bool sessionHasAgents) {
  if (sessionHasAgents)
    return {"checkboxActive", "checkboxBorderActive", "checkboxMarkActive"};
  return {"checkboxDisabled", "checkboxBorderDisabled", "checkboxMarkDisabled"};
}

}  // namespace orvanta
