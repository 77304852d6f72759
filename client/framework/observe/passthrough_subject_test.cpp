#include "client/framework/observe/passthrough_subject.h"

#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

TEST(PassthroughSubjectTest, DeliversOnlyValuesSentWhileSubscribed) {
  PassthroughSubject<int> subject;
  subject.send(1);
  std::vector<int> first;
  std::vector<int> second;
  auto a = subject.publisher().sink([&](const int& v) { first.push_back(v); });
  subject.send(2);
  auto b = subject.publisher().map([](const int& v) { return v * 10; }).sink([&](const int& v) {
    second.push_back(v);
  });
  subject.send(3);
  a.cancel();
  subject.send(4);
  EXPECT_EQ(first, (std::vector<int>{2, 3}));
  EXPECT_EQ(second, (std::vector<int>{30, 40}));
}

TEST(PassthroughSubjectTest, CancelInsideTheCallbackAndOutlivingTheSubject) {
  auto subject = std::make_unique<PassthroughSubject<int>>();
  int calls = 0;
  Cancellable handle;
  handle = subject->publisher().sink([&](const int&) {
    ++calls;
    handle.cancel();
  });
  subject->send(1);
  subject->send(2);
  EXPECT_EQ(calls, 1);

  auto publisher = subject->publisher();
  auto late = publisher.sink([](const int&) {});
  subject.reset();
  late.cancel();  // the subject is gone: nothing to remove, no crash
  EXPECT_TRUE(publisher.sink([](const int&) {}).isCancelled());
}

TEST(PassthroughSubjectTest, SendersOnSeveralThreads) {
  PassthroughSubject<int> subject;
  std::atomic<int> sum{0};
  auto handle = subject.publisher().sink([&](const int& v) { sum += v; });
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i)
        subject.send(1);
    });
  for (auto& thread : threads)
    thread.join();
  EXPECT_EQ(sum.load(), 4000);
}

}  // namespace
}  // namespace orvanta
