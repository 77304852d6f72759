#pragma once

// A fake HttpClient for unit tests: records every request and lets the test answer each one when it likes,
// or answer all of them through a responder. Completions run on the thread that answers, outside any lock.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/http_client.h"

namespace platform::net {

class FakeHttpClient final : public HttpClient {
 public:
  using Responder = std::function<std::optional<HttpResponse>(const HttpRequest& request)>;

  std::shared_ptr<HttpCall> send(HttpRequest request, HttpCompletion completion) override {
    auto call = std::make_shared<Call>();
    call->request = std::move(request);
    call->completion = std::move(completion);
    Responder responder;
    {
      std::lock_guard lock(mutex_);
      calls_.push_back(call);
      responder = responder_;
      changed_.notify_all();
    }
    if (responder)
      if (auto response = responder(call->request))
        complete(*call, std::move(*response));
    return call;
  }

  // Answers every request from now on whose responder result is not empty (the others wait for `answer`).
  void setResponder(Responder responder) {
    std::lock_guard lock(mutex_);
    responder_ = std::move(responder);
  }

  size_t requestCount() const {
    std::lock_guard lock(mutex_);
    return calls_.size();
  }
  HttpRequest request(size_t index) const {
    std::lock_guard lock(mutex_);
    return calls_.at(index)->request;
  }
  bool cancelled(size_t index) const {
    std::shared_ptr<Call> call;
    {
      std::lock_guard lock(mutex_);
      call = calls_.at(index);
    }
    std::lock_guard lock(call->mutex);
    return call->cancelled;
  }
  // Waits until at least `count` requests were sent.
  bool waitForRequests(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return calls_.size() >= count; });
  }

  // Completes request `index` with `response`; false when it was answered or cancelled before.
  bool answer(size_t index, HttpResponse response) {
    std::shared_ptr<Call> call;
    {
      std::lock_guard lock(mutex_);
      call = calls_.at(index);
    }
    return complete(*call, std::move(response));
  }
  bool answer(size_t index, int status, std::string body = {}, HttpHeaders headers = {}) {
    return answer(index, HttpResponse{HttpError::none, {}, status, std::move(headers), std::move(body)});
  }
  bool fail(size_t index, HttpError error, std::string text = "failed") {
    return answer(index, HttpResponse{error, std::move(text), 0, {}, {}});
  }

 private:
  struct Call final : HttpCall {
    void cancel() override {
      std::lock_guard lock(mutex);
      cancelled = true;
      completion = nullptr;
    }
    std::mutex mutex;
    HttpRequest request;
    HttpCompletion completion;
    bool cancelled = false;
  };

  static bool complete(Call& call, HttpResponse response) {
    HttpCompletion completion;
    {
      std::lock_guard lock(call.mutex);
      completion = std::move(call.completion);
      call.completion = nullptr;
    }
    if (!completion)
      return false;
    completion(std::move(response));
    return true;
  }

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<std::shared_ptr<Call>> calls_;
  Responder responder_;
};

}  // namespace platform::net
