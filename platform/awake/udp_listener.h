#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "base/expected.h"

namespace platform::awake {

// Receives UDP datagrams on a port of every IPv4 interface, on a thread of its own.
class UdpListener {
 public:
  // `from` is the sender's dotted IPv4 address.
  using Handler = std::function<void(const std::string& data, const std::string& from)>;

  // An error when the port cannot be bound. Port 0 picks a free port (see `port()`).
  static orvanta::Expected<std::unique_ptr<UdpListener>> start(uint16_t port, Handler handler);
  // Once it returns, the handler is not running and is never called again.
  virtual ~UdpListener() = default;
  virtual uint16_t port() const = 0;
  // Stops receiving (as the destructor).
  virtual void cancel() = 0;
};

}  // namespace platform::awake
