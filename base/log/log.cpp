#include "base/log/log.h"

#include <cstdio>
#include <memory>
#include <mutex>

namespace platform {
namespace {

std::mutex& sinkMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

std::shared_ptr<const LogSink>& currentSink() {
  static auto* sink = new std::shared_ptr<const LogSink>;
  return *sink;
}

void defaultSink(LogLevel level, std::string_view component, std::string_view message) {
  if (level != LogLevel::error && level != LogLevel::warning)
    return;
  std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(component.size()), component.data(),
               static_cast<int>(message.size()), message.data());
}

}  // namespace

void setLogSink(LogSink sink) {
  auto shared = sink ? std::make_shared<const LogSink>(std::move(sink)) : nullptr;
  std::lock_guard lock(sinkMutex());
  currentSink() = std::move(shared);
}

void log(LogLevel level, std::string_view component, std::string_view message) {
  std::shared_ptr<const LogSink> sink;
  {
    std::lock_guard lock(sinkMutex());
    sink = currentSink();
  }
  if (sink)
    (*sink)(level, component, message);
  else
    defaultSink(level, component, message);
}

}  // namespace platform
