#include "client/framework/observe/published.h"

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "base/thread_dispatch_queue.h"
#include "client/framework/observe/cancellable.h"
#include "client/framework/observe/publisher.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;

TEST(PublishedTest, SubscriberGetsTheCurrentValueThenEveryChangeOnce) {
  Published<int> value(7);
  std::vector<int> seen;
  Cancellable subscription = value.publisher().sink([&](const int& v) { seen.push_back(v); });
  EXPECT_EQ(seen, (std::vector<int>{7}));
  value.set(8);
  value.set(8);
  value.set(9);
  EXPECT_EQ(seen, (std::vector<int>{7, 8, 8, 9}));
  EXPECT_EQ(value.get(), 9);

  subscription.cancel();
  value.set(10);
  EXPECT_EQ(seen, (std::vector<int>{7, 8, 8, 9}));
}

TEST(PublishedTest, SubscriptionMayEndItselfInsideItsOwnCallback) {
  Published<int> value(0);
  std::vector<int> byCancel;
  std::vector<int> bySetClear;
  Cancellable own;
  own = value.publisher().sink([&](const int& v) {
    byCancel.push_back(v);
    if (v == 1)
      own.cancel();
  });
  CancellableSet set;
  value.publisher()
      .sink([&](const int& v) {
        bySetClear.push_back(v);
        if (v == 2)
          set.clear();  // destroys the handle of the subscription that is running
      })
      .store(set);
  for (int i = 1; i <= 4; ++i)
    value.set(i);
  EXPECT_EQ(byCancel, (std::vector<int>{0, 1}));
  EXPECT_EQ(bySetClear, (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(set.size(), 0u);
}

TEST(PublishedTest, CallbacksMayUseThePublishedBecauseNoLockIsHeld) {
  Published<int> value(0);
  std::vector<std::string> steps;
  Cancellable nested;
  Cancellable outer = value.publisher().sink([&](const int& v) {
    steps.push_back("outer " + std::to_string(v) + " sees " + std::to_string(value.get()));
    if (v == 1) {
      nested = value.publisher().sink([&](const int& n) { steps.push_back("nested " + std::to_string(n)); });
      value.set(2);  // reaches this subscriber after this callback returns
      steps.push_back("outer 1 done");
    }
  });
  value.set(1);
  EXPECT_EQ(steps, (std::vector<std::string>{"outer 0 sees 0", "outer 1 sees 1", "nested 1", "nested 2",
                                             "outer 1 done", "outer 2 sees 2"}));
}

TEST(PublisherTest, OperatorsShapeEachSubscription) {
  Published<int> value(1);
  std::vector<std::string> mapped;
  std::vector<int> distinct;
  std::vector<int> dropped;
  std::vector<int> chained;
  CancellableSet subscriptions;
  value.publisher()
      .map([](int v) { return "#" + std::to_string(v); })
      .sink([&](const std::string& s) { mapped.push_back(s); })
      .store(subscriptions);
  value.publisher()
      .removeDuplicates()
      .sink([&](const int& v) { distinct.push_back(v); })
      .store(subscriptions);
  value.publisher().dropFirst().sink([&](const int& v) { dropped.push_back(v); }).store(subscriptions);
  value.publisher()
      .map([](int v) { return v / 2; })
      .removeDuplicates()
      .dropFirst(2)
      .sink([&](const int& v) { chained.push_back(v); })
      .store(subscriptions);

  for (int v : {1, 2, 2, 3, 1, 1, 4, 5})
    value.set(v);

  EXPECT_EQ(mapped, (std::vector<std::string>{"#1", "#1", "#2", "#2", "#3", "#1", "#1", "#4", "#5"}));
  EXPECT_EQ(distinct, (std::vector<int>{1, 2, 3, 1, 4, 5}));
  EXPECT_EQ(dropped, (std::vector<int>{1, 2, 2, 3, 1, 1, 4, 5}));
  // halves: 0 0 1 1 1 0 0 2 2 -> distinct 0 1 0 2 -> without the first two: 0 2
  EXPECT_EQ(chained, (std::vector<int>{0, 2}));

  // Each subscription keeps its own operator state.
  std::vector<int> late;
  value.publisher()
      .removeDuplicates()
      .dropFirst()
      .sink([&](const int& v) { late.push_back(v); })
      .store(subscriptions);
  value.set(5);
  value.set(6);
  EXPECT_EQ(late, (std::vector<int>{6}));
}

TEST(PublisherTest, ReceiveOnDeliversInOrderOnTheExecutorAndStopsWhenCancelled) {
  ThreadDispatchQueue queue("Receive Thread");
  Published<int> value(0);
  std::vector<int> seen;  // written only on the queue
  std::atomic<bool> offQueue{false};
  Cancellable subscription = value.publisher().receiveOn(queue.executor()).sink([&](const int& v) {
    if (!queue.isCurrent())
      offQueue = true;
    seen.push_back(v);
  });
  for (int i = 1; i <= 100; ++i)
    value.set(i);
  queue.sync([] {});
  std::vector<int> expected;
  for (int i = 0; i <= 100; ++i)
    expected.push_back(i);
  EXPECT_EQ(seen, expected);
  EXPECT_FALSE(offQueue.load());

  // Values still waiting in the executor when the subscription ends are not delivered.
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  queue.async([released] { released.wait(); });
  value.set(101);
  subscription.cancel();
  release.set_value();
  queue.sync([] {});
  EXPECT_EQ(seen.back(), 100);
}

TEST(PublishedTest, ConcurrentSettersReachEverySubscriberInOneStoredOrder) {
  constexpr int kSetters = 4;
  constexpr int kValuesPerSetter = 2000;
  Published<int> value(-1);
  std::mutex lock;
  std::vector<int> first;
  std::vector<int> second;
  Cancellable a = value.publisher().sink([&](const int& v) {
    std::lock_guard<std::mutex> guard(lock);
    first.push_back(v);
  });
  Cancellable b = value.publisher().sink([&](const int& v) {
    std::lock_guard<std::mutex> guard(lock);
    second.push_back(v);
  });

  std::vector<std::thread> setters;
  for (int setter = 0; setter < kSetters; ++setter) {
    setters.emplace_back([&, setter] {
      for (int i = 0; i < kValuesPerSetter; ++i)
        value.set(setter * kValuesPerSetter + i);
    });
  }
  for (auto& setter : setters)
    setter.join();

  std::lock_guard<std::mutex> guard(lock);
  ASSERT_EQ(first.size(), static_cast<size_t>(1 + kSetters * kValuesPerSetter));
  EXPECT_EQ(first, second);              // both saw the same order
  EXPECT_EQ(first.back(), value.get());  // and ended on the value that is stored
  std::vector<int> lastOfSetter(kSetters, -1);
  for (size_t i = 1; i < first.size(); ++i) {
    const int setter = first[i] / kValuesPerSetter;
    ASSERT_GT(first[i], lastOfSetter[setter]);  // each setter's values in its own order
    lastOfSetter[setter] = first[i];
  }
}

TEST(PublishedTest, ReadersSeeTheOldOrTheNewValueNeverAMixture) {
  struct Pair {
    std::string left;
    std::string right;
  };
  Published<Pair> value(Pair{"0", "0"});
  std::atomic<bool> done{false};
  std::atomic<bool> mixed{false};
  std::vector<std::thread> readers;
  for (int r = 0; r < 2; ++r) {
    readers.emplace_back([&] {
      while (!done.load()) {
        Pair seen = value.get();
        if (seen.left != seen.right)
          mixed = true;
      }
    });
  }
  for (int i = 1; i <= 5000; ++i)
    value.set(Pair{std::to_string(i), std::to_string(i)});
  done = true;
  for (auto& reader : readers)
    reader.join();
  EXPECT_FALSE(mixed.load());
}

TEST(CancellableTest, EndsExactlyOnceWhetherCancelledMovedOrDroppedWithItsSet) {
  std::atomic<int> cancels{0};
  {
    CancellableSet set;
    Cancellable([&] { ++cancels; }).store(set);
    Cancellable([&] { ++cancels; }).store(set);
    EXPECT_EQ(set.size(), 2u);
  }
  EXPECT_EQ(cancels.load(), 2);

  Cancellable original([&] { ++cancels; });
  Cancellable moved = std::move(original);
  EXPECT_TRUE(original.isCancelled());  // the moved-from handle is empty and cancels nothing
  EXPECT_FALSE(moved.isCancelled());
  std::thread([&] { moved.cancel(); }).join();
  moved.cancel();
  EXPECT_TRUE(moved.isCancelled());
  EXPECT_EQ(cancels.load(), 3);

  Cancellable replaced([&] { ++cancels; });
  replaced = Cancellable([&] { cancels += 10; });  // assigning over a live handle ends the old subscription
  EXPECT_EQ(cancels.load(), 4);
}

}  // namespace
}  // namespace orvanta
