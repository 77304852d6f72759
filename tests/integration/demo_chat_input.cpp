// The demo's way of typing a chat line and of reading the chat pane: the demo build of the client
// (OrvantaDemo, an executable of the test tree; the released `Orvanta` never contains this file) reads its
// standard input line by line and hands each line to the chat loop as the user's message, and prints each
// message that a chat pane of the running program shows ("chat pane: technician: <text>", "chat pane: you:
// <text>") on its standard output. Linked as an object of the executable, it starts by itself: no code of the
// client knows about it. A line "/ping <n>" is no message: it queues a task on the main thread that writes
// "pong <n>" to standard output, so that a test can see how long the main thread takes to answer.
#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <unordered_set>

#include "client/collaboration/events/chat_model.h"
#include "client/framework/qt/main_thread_executor.h"
#include "client/framework/registry/the_services.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/logging/logging.h"
#include "client/ui/collaboration/qt/chat/chat_pane_model.h"

namespace orvanta {
namespace {

constexpr std::string_view kComponent = "Demo Chat Input";

class DemoChatInput final {
 public:
  DemoChatInput() : reader_([this] { run(); }) {}
  ~DemoChatInput() {
    stop_ = true;
    if (reader_.joinable())
      reader_.join();
  }
  DemoChatInput(const DemoChatInput&) = delete;
  DemoChatInput& operator=(const DemoChatInput&) = delete;

 private:
  void run() {
    std::string pending;
    bool inputOpen = true;
    while (!stop_) {
      askForChatPanes();
      if (!inputOpen) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        continue;
      }
      pollfd input{STDIN_FILENO, POLLIN, 0};
      // Short waits, so the end of the program never waits on a silent input.
      const int ready = ::poll(&input, 1, 200);
      if (ready < 0) {
        inputOpen = false;
        continue;
      }
      if (ready == 0)
        continue;
      char buffer[512];
      const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
      if (count <= 0) {
        inputOpen = false;  // end of input: nothing more will be typed
        continue;
      }
      pending.append(buffer, static_cast<size_t>(count));
      for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
        std::string line = pending.substr(0, end);
        pending.erase(0, end + 1);
        if (!line.empty() && line.back() == '\r')
          line.pop_back();
        if (line.rfind("/ping ", 0) == 0)
          ping(line.substr(6));
        else if (!line.empty())
          send(std::move(line));
      }
      // A line longer than any chat message is cut off rather than kept growing.
      if (pending.size() > 4096)
        pending.clear();
    }
  }

  // The chat panes are the views': they are read on the main thread, once the application object exists.
  void askForChatPanes() {
    if (QCoreApplication::instance() == nullptr || reportQueued_.exchange(true))
      return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this] {
          reportChatPanes();
          reportQueued_ = false;
        },
        Qt::QueuedConnection);
  }

  // Every message a chat pane of the program's windows shows, each once.
  void reportChatPanes() {
    std::set<ChatPaneModel*> panes;
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
      for (ChatPaneModel* pane : window->findChildren<ChatPaneModel*>())
        panes.insert(pane);
      if (auto* quick = qobject_cast<QQuickWindow*>(window))
        for (ChatPaneModel* pane : quick->contentItem()->findChildren<ChatPaneModel*>())
          panes.insert(pane);
    }
    // Read as the pane keeps them, not as it formats them for its view: that happens only for rows shown. The
    // new lines go out in one write, and only their hashes are kept: a flood of 20,000 lines of a kilobyte
    // must not make this program's main thread and memory the demo's rather than the client's.
    std::string out;
    for (ChatPaneModel* pane : panes) {
      const ChatConversationModel& rows = *pane->conversation();
      for (int row = 0; row < rows.count(); ++row) {
        const auto& message = rows.message(row);
        const bool fromUser = message.userType == ChatConversationMessage::UserType::host;
        std::string line = std::string("chat pane: ") + (fromUser ? "you: " : "technician: ") + message.message;
        if (!printed_.insert(std::hash<std::string>{}(line)).second)
          continue;
        out += line;
        out += '\n';
      }
    }
    if (out.empty())
      return;
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
  }

  static void ping(std::string tag) {
    mainThreadExecutor()([tag = std::move(tag)] {
      const std::string answer = "pong " + tag + "\n";
      std::fwrite(answer.data(), 1, answer.size(), stdout);
      std::fflush(stdout);
    });
  }

  static void send(std::string line) {
    auto& logger = Logging::shared().logger();
    const auto& services = TheServices::shared();
    auto controllers = services ? services->controller() : nullptr;
    auto dispatch = controllers ? controllers->eventDispatch() : nullptr;
    if (!dispatch) {
      logger.warning(kComponent, "a line was typed before the loops run; it is dropped");
      return;
    }
    // The text is the user's conversation: only its length goes to the log.
    logger.info(kComponent, "typed line of " + std::to_string(line.size()) + " characters sent to the chat");
    dispatch->sendAsync(ChatUserEvent{ChatUserEvent::AddClientMessage{std::move(line)}});
  }

  std::atomic<bool> stop_{false};
  std::atomic<bool> reportQueued_{false};
  // Main thread only: the hashes of the lines printed.
  std::unordered_set<std::size_t> printed_;
  std::thread reader_;
};

DemoChatInput demoChatInput;

}  // namespace
}  // namespace orvanta
