#pragma once

#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/collaboration/events/chat_model.h"
#include "client/framework/controllers/controller_with_event_handlers.h"
#include "client/framework/loop/controller_kind.h"
#include "client/framework/services/services.h"
#include "client/transport/channels/chat_info_service_delegate.h"
#include "client/transport/channels/chat_service_delegate.h"

namespace orvanta {

using ChatControllerBase = ControllerWithEventHandlers<ChatModel,
                                                       ChatUserEvent,
                                                       ChatEffectsFeedbackEvent,
                                                       NoExternalEvent,
                                                       ChatEffect>;

// The chat transcript and the user's sends. The transcript changes only when the "chat" channel delivers: a
// sent message is not added here, it comes back through the channel.
ChatControllerBase::Result reduceChat(const ChatModel& model, const ChatControllerBase::Event& event);

class ChatController final : public ChatControllerBase, public ChatServiceDelegate {
 public:
  struct Options {
    std::shared_ptr<ChatService> chatChannel;
    // The same channel object the chat-info loop drives.
    std::shared_ptr<ChatInfoService> chatInfoChannel;
    std::weak_ptr<Services> services{};  // for the loop logger
  };

  ChatController(ConstructionKey key, Options options);

  ControllerKind kind() const override { return ControllerKind::chat; }
  // Attaches this loop to the chat channel (held weakly there).
  void start() override;

  void clear() override;
  void insertAgentMessage(const ChatMessage& message) override;
  void insertPublishedMessage(std::string data) override;

 protected:
  EffectRouter<ChatEffect> effectRouter() override;
  std::weak_ptr<Services> loopLoggerServices() const override { return options_.services; }

 private:
  // The most published messages one step of the loop takes: the transcript keeps no more.
  static constexpr std::size_t kPublishedBatchLimit = ChatModel::kMaximumMessages;

  // Published messages waiting for the loop: `open` is the batch whose task is queued and has not run, which
  // the next published message joins; none when anything else was queued since.
  struct Batches {
    std::mutex lock;
    std::shared_ptr<std::vector<std::string>> open;  // guarded by lock
  };

  const Options options_;
  const std::shared_ptr<Batches> batches_ = std::make_shared<Batches>();
};

}  // namespace orvanta
