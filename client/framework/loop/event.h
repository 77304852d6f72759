#pragma once

#include <concepts>
#include <cstddef>
#include <type_traits>
#include <variant>

// The event vocabulary of the loops. Each feature declares one struct per kind of event it takes, holding one
// struct per case in a std::variant named `value`, and marks the kind with `eventCategory`:
//
//   struct StateUserEvent {
//     struct AddFocusOnChatValue { bool focusOnChat; };
//     static constexpr EventCategory eventCategory = EventCategory::user;
//     std::variant<AddFocusOnChatValue> value;
//   };
//   StateUserEvent event{StateUserEvent::AddFocusOnChatValue{true}};
//
// Because each loop wraps its cases in its own named struct, routing by type finds exactly one loop, and a
// bare case struct is not an event (it satisfies none of the concepts below, so it cannot be sent by
// mistake). Effects follow the same shape without `eventCategory`. A loop without events of one kind uses the
// placeholder for that kind (NoUserEvent, NoEffectsFeedbackEvent, NoExternalEvent); no value of a placeholder
// can be made.
namespace orvanta {

enum class EventCategory { user, effectsFeedback, external, controller };

template <typename T>
concept Event = requires {
  { T::eventCategory } -> std::convertible_to<EventCategory>;
}
&&std::copy_constructible<T>;

template <typename T>
concept UserEvent = Event<T> &&(T::eventCategory == EventCategory::user);

template <typename T>
concept EffectsFeedbackEvent = Event<T> &&(T::eventCategory == EventCategory::effectsFeedback);

template <typename T>
concept ExternalEvent = Event<T> &&(T::eventCategory == EventCategory::external);

namespace detail {
template <typename T>
struct IsVariant : std::false_type {};
template <typename... Cases>
struct IsVariant<std::variant<Cases...>> : std::true_type {};

template <typename Case, typename Variant>
struct CaseIndex;
template <typename Case, typename... Cases>
struct CaseIndex<Case, std::variant<Cases...>> {
  static constexpr std::size_t count = (std::size_t{0} + ... + (std::is_same_v<Case, Cases> ? 1 : 0));
  static constexpr std::size_t value = [] {
    std::size_t index = 0;
    static_cast<void>(((std::is_same_v<Case, Cases> ? false : (++index, true)) && ...));
    return index;
  }();
};
}  // namespace detail

// A struct whose cases live in a std::variant member named `value` (events and effects).
template <typename T>
concept CaseEnum = requires(const T& item) {
  item.value;
}
&&detail::IsVariant<std::remove_cvref_t<decltype(std::declval<const T&>().value)>>::value;

// True when Case is exactly one of the enum's cases.
template <typename Case, typename Enum>
concept CaseOf = CaseEnum<Enum> &&
    (detail::CaseIndex<Case, std::remove_cvref_t<decltype(std::declval<const Enum&>().value)>>::count == 1);

// Position of Case among the enum's cases.
template <typename Case, CaseEnum Enum>
requires CaseOf<Case, Enum>
constexpr std::size_t caseIndex() {
  return detail::CaseIndex<Case, std::remove_cvref_t<decltype(std::declval<const Enum&>().value)>>::value;
}

// Placeholders for an event kind a loop does not take. Copyable (so they fit in a variant) but never
// creatable.
struct NoUserEvent final {
  static constexpr EventCategory eventCategory = EventCategory::user;
  NoUserEvent(const NoUserEvent&) = default;

 private:
  NoUserEvent() = default;
};

struct NoEffectsFeedbackEvent final {
  static constexpr EventCategory eventCategory = EventCategory::effectsFeedback;
  NoEffectsFeedbackEvent(const NoEffectsFeedbackEvent&) = default;

 private:
  NoEffectsFeedbackEvent() = default;
};

struct NoExternalEvent final {
  static constexpr EventCategory eventCategory = EventCategory::external;
  NoExternalEvent(const NoExternalEvent&) = default;

 private:
  NoExternalEvent() = default;
};

}  // namespace orvanta
