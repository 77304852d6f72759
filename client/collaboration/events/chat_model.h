#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "client/framework/loop/event.h"
#include "client/transport/channels/chat_message.h"

namespace orvanta {

// The messages of a chat transcript, oldest first: an immutable value that shares its messages. A copy (each
// model the loop publishes, each value a view keeps or waits with) copies one pointer, and the transcript one
// message longer shares every message it keeps with the one it grew from. A technician who floods the chat
// then costs a pointer per kept message and new model, not a copy of every text.
class ChatTranscript {
  using Items = std::vector<std::shared_ptr<const ChatMessage>>;

 public:
  // Iterates the messages themselves.
  class const_iterator {
   public:
    using iterator_category = std::random_access_iterator_tag;
    using value_type = ChatMessage;
    using difference_type = std::ptrdiff_t;
    using pointer = const ChatMessage*;
    using reference = const ChatMessage&;

    const_iterator() = default;
    explicit const_iterator(Items::const_iterator at) : at_(at) {}

    reference operator*() const { return **at_; }
    pointer operator->() const { return at_->get(); }
    reference operator[](difference_type offset) const { return *at_[offset]; }
    const_iterator& operator++() {
      ++at_;
      return *this;
    }
    const_iterator operator++(int) { return const_iterator(at_++); }
    const_iterator& operator--() {
      --at_;
      return *this;
    }
    const_iterator operator--(int) { return const_iterator(at_--); }
    const_iterator& operator+=(difference_type offset) {
      at_ += offset;
      return *this;
    }
    const_iterator& operator-=(difference_type offset) {
      at_ -= offset;
      return *this;
    }
    friend const_iterator operator+(const_iterator it, difference_type offset) { return it += offset; }
    friend const_iterator operator+(difference_type offset, const_iterator it) { return it += offset; }
    friend const_iterator operator-(const_iterator it, difference_type offset) { return it -= offset; }
    friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
      return a.at_ - b.at_;
    }
    friend auto operator<=>(const const_iterator& a, const const_iterator& b) { return a.at_ <=> b.at_; }
    friend bool operator==(const const_iterator& a, const const_iterator& b) { return a.at_ == b.at_; }

   private:
    Items::const_iterator at_;
  };
  using iterator = const_iterator;
  using value_type = ChatMessage;
  using size_type = std::size_t;

  ChatTranscript() = default;
  ChatTranscript(std::vector<ChatMessage> messages) {  // NOLINT(google-explicit-constructor): a value
    if (messages.empty())
      return;
    Items items;
    items.reserve(messages.size());
    for (auto& message : messages)
      items.push_back(std::make_shared<const ChatMessage>(std::move(message)));
    items_ = std::make_shared<const Items>(std::move(items));
  }
  ChatTranscript(std::initializer_list<ChatMessage> messages)
      : ChatTranscript(std::vector<ChatMessage>(messages)) {}

  // This transcript with `message` added at the end, keeping only the newest `keep` messages (at least the new
  // one). The messages kept are shared, not copied.
  ChatTranscript appending(ChatMessage message, std::size_t keep) const {
    const std::size_t kept = std::min(size(), keep > 0 ? keep - 1 : 0);
    Items items;
    items.reserve(kept + 1);
    items.assign(this->items().end() - static_cast<std::ptrdiff_t>(kept), this->items().end());
    items.push_back(std::make_shared<const ChatMessage>(std::move(message)));
    ChatTranscript next;
    next.items_ = std::make_shared<const Items>(std::move(items));
    return next;
  }

  // This transcript with `messages` added at the end in their order, keeping only the newest `keep` messages
  // (at least the last one added). The messages kept are shared, not copied; the transcript is built once
  // however many are added.
  ChatTranscript appending(std::vector<ChatMessage> messages, std::size_t keep) const {
    if (messages.empty())
      return *this;
    keep = std::max<std::size_t>(keep, 1);
    const std::size_t added = std::min(messages.size(), keep);
    const std::size_t kept = std::min(size(), keep - added);
    Items items;
    items.reserve(kept + added);
    items.assign(this->items().end() - static_cast<std::ptrdiff_t>(kept), this->items().end());
    for (std::size_t i = messages.size() - added; i < messages.size(); ++i)
      items.push_back(std::make_shared<const ChatMessage>(std::move(messages[i])));
    ChatTranscript next;
    next.items_ = std::make_shared<const Items>(std::move(items));
    return next;
  }

  // When this transcript continues `previous` (its first messages are the newest of `previous`, the very same
  // messages, and any others follow them), how many of `previous` it keeps; none otherwise (a history
  // delivered anew, more new messages than it keeps). Lets a follower handle only the messages added.
  std::optional<std::size_t> keptFrom(const ChatTranscript& previous) const {
    if (previous.empty())
      return 0;
    const auto& before = previous.items();
    const auto& now = items();
    for (std::size_t i = now.size(); i-- > 0;) {
      if (now[i] != before.back())
        continue;
      const std::size_t kept = i + 1;
      if (kept > before.size())
        return std::nullopt;
      if (!std::equal(now.begin(), now.begin() + static_cast<std::ptrdiff_t>(kept),
                      before.end() - static_cast<std::ptrdiff_t>(kept)))
        return std::nullopt;
      return kept;
    }
    return std::nullopt;
  }

  std::size_t size() const { return items().size(); }
  bool empty() const { return size() == 0; }
  const ChatMessage& operator[](std::size_t index) const { return *items()[index]; }
  const ChatMessage& front() const { return *items().front(); }
  const ChatMessage& back() const { return *items().back(); }
  const_iterator begin() const { return const_iterator(items().begin()); }
  const_iterator end() const { return const_iterator(items().end()); }

  // Equal messages in the same order, shared or not.
  friend bool operator==(const ChatTranscript& a, const ChatTranscript& b) {
    if (a.items_ == b.items_)
      return true;
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const ChatMessage& x, const ChatMessage& y) { return &x == &y || x == y; });
  }

 private:
  const Items& items() const {
    static const Items none;
    return items_ ? *items_ : none;
  }

  std::shared_ptr<const Items> items_;  // empty for no messages
};

// The chat transcript in delivery order: only the "chat" channel adds to it (a message the user sends comes
// back through the channel like any other), and a history delivered anew replaces it. A technician can send
// without end: the transcript keeps the newest `kMaximumMessages`, each message's text cut to
// `kMaximumMessageLength` bytes (at a character boundary, ending in an ellipsis that shows the cut).
struct ChatModel {
  static constexpr std::string_view typeName = "ChatModel";
  static constexpr std::size_t kMaximumMessages = 500;
  static constexpr std::size_t kMaximumMessageLength = 8192;

  ChatTranscript messages;

  bool operator==(const ChatModel&) const = default;

  std::string stateDescription() const { return "Chat messages: " + std::to_string(messages.size()); }
};

struct ChatUserEvent {
  static constexpr EventCategory eventCategory = EventCategory::user;
  struct AddClientMessage {
    std::string message;
    bool operator==(const AddClientMessage&) const = default;
    // The conversation stays out of the loop log: only its length.
    std::string description() const {
      return "addClientMessage(length: " + std::to_string(message.size()) + ")";
    }
  };
  std::variant<AddClientMessage> value;
  bool operator==(const ChatUserEvent&) const = default;
};

struct ChatEffectsFeedbackEvent {
  static constexpr EventCategory eventCategory = EventCategory::effectsFeedback;
  struct InsertAgentMessage {
    ChatMessage message;
    bool operator==(const InsertAgentMessage&) const = default;
    std::string description() const {
      return "insertAgentMessage(mid: " + message.value.mid +
             ", length: " + std::to_string(message.value.message.size()) + ")";
    }
  };
  struct Clear {
    bool operator==(const Clear&) const = default;
    std::string description() const { return "clear"; }
  };
  // A published message still as the server's text, decoded by the loop.
  struct InsertPublishedMessage {
    std::string data;
    bool operator==(const InsertPublishedMessage&) const = default;
    std::string description() const {
      return "insertPublishedMessage(length: " + std::to_string(data.size()) + ")";
    }
  };
  // Published messages that came one after another, still as the server's texts, in their order: the loop
  // decodes them and adds them in one step.
  struct InsertPublishedMessages {
    std::vector<std::string> data;
    bool operator==(const InsertPublishedMessages&) const = default;
    std::string description() const {
      std::size_t length = 0;
      for (const auto& text : data)
        length += text.size();
      return "insertPublishedMessages(count: " + std::to_string(data.size()) +
             ", length: " + std::to_string(length) + ")";
    }
  };
  std::variant<InsertAgentMessage, Clear, InsertPublishedMessage, InsertPublishedMessages> value;
  bool operator==(const ChatEffectsFeedbackEvent&) const = default;
};

struct ChatEffect {
  struct SendMessage {
    std::string message;
    bool operator==(const SendMessage&) const = default;
    std::string description() const { return "sendMessage(length: " + std::to_string(message.size()) + ")"; }
  };
  // A published message that did not decode: logged, and the transcript stays as it was.
  struct ReportUndecodable {
    std::string error;
    bool operator==(const ReportUndecodable&) const = default;
    std::string description() const { return "reportUndecodable"; }
  };
  std::variant<SendMessage, ReportUndecodable> value;
  bool operator==(const ChatEffect&) const = default;
};

}  // namespace orvanta
