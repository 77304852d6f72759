#include "client/framework/models/permission_request.h"

#include "base/value_description.h"

namespace orvanta {

std::string_view caseName(PermissionPrivilege privilege) {
  switch (privilege) {
    case PermissionPrivilege::remotecontrol:
      return "remotecontrol";
    case PermissionPrivilege::laserpointer:
      return "laserpointer";
    case PermissionPrivilege::privacycurtain:
      return "privacycurtain";
  }
  return "remotecontrol";
}

std::string PermissionRequest::description() const {
  namespace d = value_description;
  return "PermissionRequest(id: " + d::quoted(id) + ", name: " + d::quoted(name) +
         ", privilege: " + std::string(caseName(privilege)) + ", date: " + d::date(date) + ")";
}

}  // namespace orvanta
