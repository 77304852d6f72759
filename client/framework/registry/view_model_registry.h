#pragma once

#include <memory>

namespace orvanta {

class Services;

// The registry of the view models that QML makes by themselves (`AIAgentViewModel {}`): QML passes a type it
// makes no arguments, so the composition root installs here what those view models use, before the first
// view is made. While none is installed (test programs that set up the process's registry instead) they use
// the process's registry. Any thread.
namespace view_model_registry {

// Null goes back to the process's registry.
void install(std::shared_ptr<Services> services);
std::shared_ptr<Services> current();

}  // namespace view_model_registry
}  // namespace orvanta
