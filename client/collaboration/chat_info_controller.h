#pragma once

#include <memory>

#include "client/collaboration/events/chat_info_model.h"
#include "client/framework/controllers/controller_with_event_handlers.h"
#include "client/framework/loop/controller_kind.h"
#include "client/framework/services/services.h"
#include "client/transport/channels/chat_info_service_delegate.h"

namespace orvanta {

using ChatInfoControllerBase = ControllerWithEventHandlers<ChatInfoModel,
                                                           ChatInfoUserEvent,
                                                           ChatInfoEffectsFeedbackEvent,
                                                           NoExternalEvent,
                                                           ChatInfoEffect>;

// Typing status both ways: the user's typing goes out through the chat-info channel (which keeps the status,
// the idle timer and the quiet time around a send), the participants' statuses come in as a whole list.
ChatInfoControllerBase::Result reduceChatInfo(const ChatInfoModel& model,
                                              const ChatInfoControllerBase::Event& event);

class ChatInfoController final : public ChatInfoControllerBase, public ChatInfoServiceDelegate {
 public:
  struct Options {
    std::shared_ptr<ChatInfoService> chatInfo;
    std::weak_ptr<Services> services{};  // for the loop logger
  };

  ChatInfoController(ConstructionKey key, Options options);

  ControllerKind kind() const override { return ControllerKind::chatInfo; }
  // Attaches this loop to the chat-info channel (held weakly there).
  void start() override;

  void updateChatInfo(const std::vector<ChatInfo>& chatInfoList) override;

 protected:
  EffectRouter<ChatInfoEffect> effectRouter() override;
  std::weak_ptr<Services> loopLoggerServices() const override { return options_.services; }

 private:
  const Options options_;
};

}  // namespace orvanta
