#pragma once

#include "client/framework/models/application_model.h"

namespace orvanta {

// The moment the program entry began, recorded once before anything else runs, so the start-up metric also
// covers the command-line actions and the theme.
struct ProcessLaunchTime final {
  // Records now; later calls change nothing.
  static void record();
  // The recorded moment; the distant past when nothing was recorded.
  static ApplicationModel::Date value();
};

}  // namespace orvanta
