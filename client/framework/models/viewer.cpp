#include "client/framework/models/viewer.h"

#include "base/value_description.h"

namespace orvanta {

std::string Viewer::description() const {
  namespace d = value_description;
  return "Viewer(name: " + d::quoted(name) + ", id: " + d::quoted(id) + ", latency: " + d::number(latency) +
         ", sig: " + d::optionalText(sig) + ")";
}

}  // namespace orvanta
