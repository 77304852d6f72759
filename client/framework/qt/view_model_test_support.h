#pragma once

#include <QCoreApplication>

#include <chrono>
#include <functional>

#include "client/framework/observe/provides_data.h"
#include "client/framework/observe/published.h"

namespace orvanta::test {

// Runs the main thread's events until `done` holds or 10 s have passed.
inline bool processEventsUntilDone(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// A loop model a view-model test sets by hand: what it publishes reaches the view model as a loop's would.
template <typename M>
class PublishedSource final : public ProvidesData<M> {
 public:
  M data() const override { return model.get(); }
  Publisher<M> dataPublisher() const override { return model.publisher(); }
  Published<M> model;
};

}  // namespace orvanta::test
