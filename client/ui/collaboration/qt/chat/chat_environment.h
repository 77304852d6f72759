#pragma once

#include <memory>

namespace orvanta {

class Services;
class ChatApplicationShell;
class UserNotificationCenter;
class MainQueue;

// What the chat views made from QML (`ChatPaneModel {}`) are built with. The composition root installs the
// program's own (its registry, desktop notifications) once before the first pane is made; without that the
// view models' registry (view_model_registry.h), the Qt application shell, the Qt main queue and a notifier
// that only logs are used.
// Main thread.
struct ChatEnvironment {
  std::shared_ptr<Services> services;
  ChatApplicationShell* shell = nullptr;
  UserNotificationCenter* notifications = nullptr;
  MainQueue* mainQueue = nullptr;

  static void install(ChatEnvironment environment);
  // The installed environment, its gaps filled with the defaults.
  static ChatEnvironment current();
};

}  // namespace orvanta
