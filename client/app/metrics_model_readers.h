#pragma once

#include <memory>

#include "client/metrics/metrics_controller.h"

namespace orvanta {

class Services;

// What the metrics analysis reads of the program's models: the registry's readers, with the consent flag of
// the client model, the recording permission of the streaming model and the transport model's stream type.
// A model the registry does not provide reads as false, false and "notinited".
MetricsController::ModelReaders programMetricsReaders(std::weak_ptr<Services> services);

}  // namespace orvanta
