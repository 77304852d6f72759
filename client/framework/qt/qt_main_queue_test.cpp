#include "client/framework/qt/qt_main_queue.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using namespace std::chrono_literals;

void ensureApplication() {
  if (QCoreApplication::instance())
    return;
  static int argc = 1;
  static char name[] = "qt_main_queue_test";
  static char* argv[] = {name, nullptr};
  new QCoreApplication(argc, argv);
}

bool runUntil(const std::function<bool()>& done) {
  QElapsedTimer waited;
  waited.start();
  while (!done()) {
    if (waited.elapsed() > 5000)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

TEST(QtMainQueueTest, RunsOnTheMainThreadInOrderAndAfterTheDelay) {
  ensureApplication();
  QtMainQueue& queue = QtMainQueue::shared();
  std::vector<std::string> order;
  QElapsedTimer clock;
  clock.start();
  qint64 delayedAt = -1;
  queue.postAfter(100ms, [&] {
    EXPECT_EQ(QThread::currentThread(), QCoreApplication::instance()->thread());
    delayedAt = clock.elapsed();
    order.push_back("delayed");
  });
  queue.post([&] { order.push_back("first"); });
  std::thread([&] {
    queue.post([&] { order.push_back("from thread"); });
    queue.postAfter(50ms, [&] { order.push_back("delayed from thread"); });
  }).join();
  ASSERT_TRUE(runUntil([&] { return order.size() == 4; }));
  EXPECT_EQ(order, (std::vector<std::string>{"first", "from thread", "delayed from thread", "delayed"}));
  EXPECT_GE(delayedAt, 100);
}

}  // namespace
}  // namespace orvanta
