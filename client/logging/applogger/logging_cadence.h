#pragma once

namespace orvanta {

// When an output receives its entries: `immediate` as each admitted entry is logged, `periodic` in one pass
// at every flush of the logger.
enum class LoggingCadence {
  immediate,
  periodic,
};

}  // namespace orvanta
