#include "platform/net/network_thread.h"

#include <future>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include <QObject>
#include <QTimer>

#include <gtest/gtest.h>

#include "base/log/log.h"
#include "platform/net/http_client.h"
#include "platform/net/network_thread_qt.h"

namespace platform::net {
namespace {

using namespace std::chrono_literals;

// Error lines of the platform log while it lives.
class ErrorLines final {
 public:
  ErrorLines() {
    platform::setLogSink([this](LogLevel level, std::string_view component, std::string_view message) {
      std::lock_guard lock(mutex_);
      if (level == LogLevel::error)
        lines_.push_back(std::string(component) + ": " + std::string(message));
    });
  }
  ~ErrorLines() { platform::setLogSink(nullptr); }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Waits until the network thread has run everything posted so far.
bool drained() {
  std::promise<void> done;
  NetworkThread::shared().post([&] { done.set_value(); });
  return done.get_future().wait_for(10s) == std::future_status::ready;
}

// The network thread serves every connection of the process: an exception from posted work, from an HTTP
// completion or from a Qt signal handler on it is logged and the thread goes on.
TEST(NetworkThreadTest, ExceptionsAreLoggedAndTheThreadGoesOn) {
  ErrorLines errors;
  auto& thread = NetworkThread::shared();

  thread.post([] { throw std::runtime_error("posted"); });
  ASSERT_TRUE(drained());

  HttpRequest request;
  request.url = "ftp://127.0.0.1/";  // fails at once, without any network
  std::promise<void> completed;
  auto call = sendHttpRequest(request, [&](HttpResponse) {
    completed.set_value();
    throw std::runtime_error("completion");
  });
  ASSERT_EQ(completed.get_future().wait_for(10s), std::future_status::ready);
  ASSERT_TRUE(drained());

  thread.post([&thread] {
    QTimer::singleShot(0, thread.impl().context, [] { throw std::runtime_error("signal handler"); });
  });
  ASSERT_TRUE(drained());
  ASSERT_TRUE(drained());

  const std::vector<std::string> expected = {
      "Network: A task ended with an exception 'posted'",
      "Network: An HTTP completion ended with an exception 'completion'",
      "Network: The network thread's event loop ended with an exception 'signal handler'",
  };
  EXPECT_EQ(errors.lines(), expected);
}

}  // namespace
}  // namespace platform::net
