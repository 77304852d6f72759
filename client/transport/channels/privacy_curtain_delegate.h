#pragma once

#include <string>

namespace orvanta {

// The remote-control loop as the "privacycurtain" channel drives the curtain. Called on the socket queue;
// each call is queued into the loop without waiting.
class PrivacyCurtainDelegate {
 public:
  virtual ~PrivacyCurtainDelegate() = default;

  // The technician who asked for the curtain.
  virtual void setRequestor(std::string name) = 0;
  virtual void showPrivacyCurtain() = 0;
  virtual void hidePrivacyCurtain() = 0;
};

}  // namespace orvanta
