#pragma once

#include <array>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

namespace orvanta {

class AccessibilityService;
class CommunicationService;
class ControllerService;
class DataModelService;
class EnhancedLoggingService;
class FileTransferService;
class InterProcessCommunicationService;
class LaserPointerService;
class MediaService;
class StorageService;
class TransportServices;

// The registry's orders. Creation builds the services; set-up gives each its back-reference and then runs its
// `initialize`; tear-down runs `dispose`.
enum class ServiceOrder : std::size_t { creation, setup, teardown };

// One slot of the registry: the protocol its service is held and read by, and the slot's rank (0 first) in
// each of the registry's orders.
template <typename P, std::size_t Creation, std::size_t Setup, std::size_t Teardown>
struct ServiceSlot {
  using Protocol = P;
  static constexpr std::array<std::size_t, 3> ranks{Creation, Setup, Teardown};
};

template <typename... Slots>
struct ServiceSlotList {
  static constexpr std::size_t count = sizeof...(Slots);
  using Table = std::tuple<Slots...>;
  // A tuple of W<Protocol>, one element per slot in table order.
  template <template <typename> class W>
  using Each = std::tuple<W<typename Slots::Protocol>...>;
};

// Every slot of the registry, in one place. Adding a service slot is adding its row here: the registry
// stores, creates, connects, sets up and tears down every row, the factories and `Services::get<P>()` follow
// from it, and the checks below make sure each order names every slot exactly once.
//
// Why these orders: streaming stops before the transport and the channels go; the controllers stop after the
// channels; storage is created and set up first and torn down late, since every other service may read it.
//
// clang-format off
//                                 protocol                          creation  setup  teardown
using ServiceSlots = ServiceSlotList<ServiceSlot<StorageService,                    0,     0,     8>,
                                     ServiceSlot<TransportServices,                 1,     1,     1>,
                                     ServiceSlot<CommunicationService,              2,     2,     2>,
                                     ServiceSlot<InterProcessCommunicationService,  3,     3,     3>,
                                     ServiceSlot<MediaService,                      4,     4,     0>,
                                     ServiceSlot<LaserPointerService,               5,     9,     9>,
                                     ServiceSlot<ControllerService,                 6,     5,     5>,
                                     ServiceSlot<DataModelService,                  7,     6,     4>,
                                     ServiceSlot<EnhancedLoggingService,            8,     7,     6>,
                                     ServiceSlot<FileTransferService,               9,     8,     7>,
                                     ServiceSlot<AccessibilityService,             10,    10,    10>>;
// clang-format on

namespace service_slots_detail {

template <typename P, typename Table, std::size_t... I>
constexpr std::size_t indexOf(std::index_sequence<I...>) {
  std::size_t index = sizeof...(I);
  (void)((std::is_same_v<P, typename std::tuple_element_t<I, Table>::Protocol> ? (index = I, true) : false) || ...);
  return index;
}

template <typename P, typename Table, std::size_t... I>
constexpr std::size_t countOf(std::index_sequence<I...>) {
  return (std::size_t{0} + ... +
          (std::is_same_v<P, typename std::tuple_element_t<I, Table>::Protocol> ? 1 : 0));
}

template <typename Table, std::size_t... I>
constexpr bool ranksArePermutations(std::index_sequence<I...>) {
  constexpr std::size_t count = sizeof...(I);
  for (std::size_t order = 0; order < 3; ++order) {
    std::array<bool, count> seen{};
    for (std::size_t rank : {std::tuple_element_t<I, Table>::ranks[order]...}) {
      if (rank >= count || seen[rank])
        return false;
      seen[rank] = true;
    }
  }
  return true;
}

template <typename Table, std::size_t... I>
constexpr bool protocolsAreDistinct(std::index_sequence<I...>) {
  return (
      (countOf<typename std::tuple_element_t<I, Table>::Protocol, Table>(std::index_sequence<I...>{}) == 1) &&
      ...);
}

}  // namespace service_slots_detail

static_assert(service_slots_detail::ranksArePermutations<ServiceSlots::Table>(
                  std::make_index_sequence<ServiceSlots::count>{}),
              "each order must rank every service slot exactly once, from 0");
static_assert(service_slots_detail::protocolsAreDistinct<ServiceSlots::Table>(
                  std::make_index_sequence<ServiceSlots::count>{}),
              "each protocol may have one slot only");

// True when P is the protocol of a slot.
template <typename P>
constexpr bool isServiceSlot = service_slots_detail::countOf<P, ServiceSlots::Table>(
                                   std::make_index_sequence<ServiceSlots::count>{}) == 1;

// The position of P's row in the table.
template <typename P>
requires isServiceSlot<P>
constexpr std::size_t serviceSlotIndex() {
  return service_slots_detail::indexOf<P, ServiceSlots::Table>(
      std::make_index_sequence<ServiceSlots::count>{});
}

// The rank of the slot in row `index` in `order`.
template <std::size_t Index>
constexpr std::size_t serviceSlotRank(ServiceOrder order) {
  return std::tuple_element_t<Index, ServiceSlots::Table>::ranks[static_cast<std::size_t>(order)];
}

}  // namespace orvanta
