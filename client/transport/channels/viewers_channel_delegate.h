#pragma once

#include <string>
#include <vector>

#include "client/framework/models/viewer.h"

namespace orvanta {

// The session loop as the "viewers" channel feeds it. Called on the socket queue: the full list and a removal
// return once the loop's thread has taken them, an added viewer is queued without waiting.
class ViewersChannelDelegate {
 public:
  virtual ~ViewersChannelDelegate() = default;

  // The whole list at subscription (may be empty).
  virtual void didRequestUpdateViewers(std::vector<Viewer> viewers) = 0;
  virtual void didRequestAddViewer(Viewer viewer) = 0;
  virtual void didRequestRemoveViewer(std::string identifier) = 0;
};

}  // namespace orvanta
