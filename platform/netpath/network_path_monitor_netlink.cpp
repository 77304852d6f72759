#include <linux/if.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "base/log/log.h"
#include "platform/netpath/network_path_monitor.h"

namespace platform {

namespace {

constexpr std::string_view kComponent = "Network Path Monitor";

struct Link {
  std::string name;
  unsigned int flags = 0;
};

// NLMSG_OK, with the kernel's unsigned length compared only once `remaining` is known to be positive (the macro
// compares it with the signed count directly).
bool messageFits(const nlmsghdr* message, int remaining) {
  return remaining >= static_cast<int>(sizeof(nlmsghdr)) && message->nlmsg_len >= sizeof(nlmsghdr) &&
         message->nlmsg_len <= static_cast<unsigned int>(remaining);
}

// One request/answer exchange with the kernel on a private socket, each message handed to `onMessage`.
class NetlinkDumper final {
 public:
  NetlinkDumper() {
    fd_ = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd_ >= 0) {
      timeval timeout{2, 0};
      setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    }
  }
  ~NetlinkDumper() {
    if (fd_ >= 0)
      close(fd_);
  }
  NetlinkDumper(const NetlinkDumper&) = delete;
  NetlinkDumper& operator=(const NetlinkDumper&) = delete;

  bool valid() const { return fd_ >= 0; }

  template <typename Request, typename Handler>
  bool dump(uint16_t type, const Request& body, Handler&& onMessage) {
    struct {
      nlmsghdr header;
      Request body;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(Request));
    request.header.nlmsg_type = type;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = ++sequence_;
    request.body = body;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    if (sendto(fd_, &request, request.header.nlmsg_len, 0, reinterpret_cast<sockaddr*>(&kernel),
               sizeof kernel) < 0)
      return false;
    alignas(nlmsghdr) char buffer[32768];
    for (;;) {
      sockaddr_nl from{};
      socklen_t fromLength = sizeof from;
      ssize_t length =
          recvfrom(fd_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
      if (length < 0) {
        if (errno == EINTR)
          continue;
        return false;
      }
      // Only the kernel speaks for the routing table.
      if (from.nl_pid != 0)
        continue;
      int remaining = static_cast<int>(length);
      for (auto* message = reinterpret_cast<nlmsghdr*>(buffer); messageFits(message, remaining);
           message = NLMSG_NEXT(message, remaining)) {
        if (message->nlmsg_seq != sequence_)
          continue;
        if (message->nlmsg_type == NLMSG_DONE)
          return true;
        if (message->nlmsg_type == NLMSG_ERROR)
          return false;
        onMessage(message);
      }
    }
  }

 private:
  int fd_ = -1;
  uint32_t sequence_ = 0;
};

std::map<int, Link> readLinks(NetlinkDumper& dumper, bool& ok) {
  std::map<int, Link> links;
  ifinfomsg request{};
  request.ifi_family = AF_UNSPEC;
  ok = dumper.dump(RTM_GETLINK, request, [&](nlmsghdr* message) {
    if (message->nlmsg_type != RTM_NEWLINK || message->nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg)))
      return;
    auto* info = static_cast<ifinfomsg*>(NLMSG_DATA(message));
    Link link;
    link.flags = info->ifi_flags;
    int length = static_cast<int>(IFLA_PAYLOAD(message));
    for (auto* attribute = IFLA_RTA(info); RTA_OK(attribute, length);
         attribute = RTA_NEXT(attribute, length)) {
      if (attribute->rta_type == IFLA_IFNAME) {
        const char* name = static_cast<const char*>(RTA_DATA(attribute));
        link.name.assign(name, strnlen(name, RTA_PAYLOAD(attribute)));
      }
    }
    links[info->ifi_index] = std::move(link);
  });
  return links;
}

// Interface indexes that carry a usable default route of the main table.
std::set<int> readDefaultRouteInterfaces(NetlinkDumper& dumper, unsigned char family, bool& ok) {
  std::set<int> interfaces;
  rtmsg request{};
  request.rtm_family = family;
  ok = dumper.dump(RTM_GETROUTE, request, [&](nlmsghdr* message) {
    if (message->nlmsg_type != RTM_NEWROUTE || message->nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg)))
      return;
    auto* route = static_cast<rtmsg*>(NLMSG_DATA(message));
    if (route->rtm_dst_len != 0 || route->rtm_type != RTN_UNICAST || (route->rtm_flags & RTNH_F_LINKDOWN))
      return;
    uint32_t table = route->rtm_table;
    std::set<int> outgoing;
    int length = static_cast<int>(RTM_PAYLOAD(message));
    for (auto* attribute = RTM_RTA(route); RTA_OK(attribute, length);
         attribute = RTA_NEXT(attribute, length)) {
      if (attribute->rta_type == RTA_TABLE && RTA_PAYLOAD(attribute) >= sizeof(uint32_t)) {
        std::memcpy(&table, RTA_DATA(attribute), sizeof table);
      } else if (attribute->rta_type == RTA_OIF && RTA_PAYLOAD(attribute) >= sizeof(int)) {
        int index = 0;
        std::memcpy(&index, RTA_DATA(attribute), sizeof index);
        outgoing.insert(index);
      } else if (attribute->rta_type == RTA_MULTIPATH) {
        int hopsLength = static_cast<int>(RTA_PAYLOAD(attribute));
        auto* hop = static_cast<rtnexthop*>(RTA_DATA(attribute));
        while (hopsLength >= static_cast<int>(sizeof(rtnexthop)) && hop->rtnh_len >= sizeof(rtnexthop) &&
               hop->rtnh_len <= hopsLength) {
          if (!(hop->rtnh_flags & RTNH_F_LINKDOWN))
            outgoing.insert(hop->rtnh_ifindex);
          hopsLength -= RTNH_ALIGN(hop->rtnh_len);
          hop = RTNH_NEXT(hop);
        }
      }
    }
    if (table == RT_TABLE_MAIN)
      interfaces.insert(outgoing.begin(), outgoing.end());
  });
  return interfaces;
}

std::optional<NetworkPath> readPath(NetlinkDumper& dumper) {
  bool linksOk = false;
  bool v4Ok = false;
  bool v6Ok = false;
  auto links = readLinks(dumper, linksOk);
  auto routes = readDefaultRouteInterfaces(dumper, AF_INET, v4Ok);
  auto routes6 = readDefaultRouteInterfaces(dumper, AF_INET6, v6Ok);
  if (!linksOk || !v4Ok || !v6Ok)
    return std::nullopt;
  routes.insert(routes6.begin(), routes6.end());
  NetworkPath path;
  for (int index : routes) {
    auto link = links.find(index);
    if (link == links.end())
      continue;
    unsigned int flags = link->second.flags;
    if ((flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK))
      path.interfaces.push_back(link->second.name);
  }
  std::sort(path.interfaces.begin(), path.interfaces.end());
  path.interfaces.erase(std::unique(path.interfaces.begin(), path.interfaces.end()), path.interfaces.end());
  path.status = path.interfaces.empty() ? NetworkPathStatus::unsatisfied : NetworkPathStatus::satisfied;
  return path;
}

// What the watching thread shares with its monitor; the thread keeps it alive, so a monitor released from
// inside its own handler leaves nothing dangling.
struct WatchState {
  std::mutex lock;
  bool cancelled = false;
  int events = -1;
  int wake = -1;

  bool isCancelled() {
    std::lock_guard<std::mutex> guard(lock);
    return cancelled;
  }
  ~WatchState() {
    if (events >= 0)
      close(events);
    if (wake >= 0)
      close(wake);
  }
};

void watch(const std::shared_ptr<WatchState>& state,
           NetlinkDumper& dumper,
           const NetworkPathMonitor::PathHandler& handler) {
  pthread_setname_np(pthread_self(), "NetworkMonitor");
  std::optional<NetworkPath> last;
  bool failureLogged = false;
  for (;;) {
    if (auto path = readPath(dumper)) {
      failureLogged = false;
      if (!last || *path != *last) {
        last = *path;
        if (state->isCancelled())
          break;
        handler(*path);
      }
    } else if (!failureLogged) {
      failureLogged = true;
      log(LogLevel::error, kComponent, "Reading the routing table failed; waiting for the next change");
    }
    pollfd fds[2] = {{state->events, POLLIN, 0}, {state->wake, POLLIN, 0}};
    int ready = poll(fds, 2, -1);
    if (ready < 0 && errno != EINTR)
      break;
    if (state->isCancelled() || (fds[1].revents & POLLIN))
      break;
    // Drain every queued notification; the whole table is read again afterwards, so an overflowed queue
    // (ENOBUFS) loses nothing.
    char buffer[8192];
    for (;;) {
      ssize_t received = recv(state->events, buffer, sizeof buffer, 0);
      if (received > 0 || (received < 0 && (errno == ENOBUFS || errno == EINTR)))
        continue;
      break;
    }
  }
}

class NetlinkPathMonitor final : public NetworkPathMonitor {
 public:
  NetlinkPathMonitor() = default;
  NetlinkPathMonitor(const NetlinkPathMonitor&) = delete;
  NetlinkPathMonitor& operator=(const NetlinkPathMonitor&) = delete;
  ~NetlinkPathMonitor() override { cancel(); }

  bool start(PathHandler handler) override {
    std::lock_guard<std::mutex> guard(lock_);
    if (cancelled_)
      return false;
    if (state_)
      return true;
    // Both sockets are made here so that they belong to the caller's network namespace.
    auto state = std::make_shared<WatchState>();
    state->events = socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;
    if (state->events < 0 || bind(state->events, reinterpret_cast<sockaddr*>(&address), sizeof address) < 0) {
      log(LogLevel::error, kComponent,
          std::string("Cannot watch the routing table: ") + std::strerror(errno));
      return false;
    }
    auto dumper = std::make_shared<NetlinkDumper>();
    state->wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (!dumper->valid() || state->wake < 0) {
      log(LogLevel::error, kComponent, std::string("Cannot read the routing table: ") + std::strerror(errno));
      return false;
    }
    state_ = state;
    thread_ = std::thread([state, dumper, handler = std::move(handler)] { watch(state, *dumper, handler); });
    return true;
  }

  void cancel() override {
    std::thread thread;
    {
      std::lock_guard<std::mutex> guard(lock_);
      cancelled_ = true;
      if (state_) {
        std::lock_guard<std::mutex> stateGuard(state_->lock);
        state_->cancelled = true;
        uint64_t one = 1;
        [[maybe_unused]] ssize_t written = write(state_->wake, &one, sizeof one);
      }
      thread = std::move(thread_);
    }
    if (!thread.joinable())
      return;
    if (thread.get_id() == std::this_thread::get_id())
      thread.detach();  // cancelled from the handler: the loop ends when the handler returns
    else
      thread.join();
  }

  bool started() const override {
    std::lock_guard<std::mutex> guard(lock_);
    return state_ != nullptr && !cancelled_;
  }

 private:
  mutable std::mutex lock_;
  bool cancelled_ = false;
  std::shared_ptr<WatchState> state_;
  std::thread thread_;
};

}  // namespace

std::unique_ptr<NetworkPathMonitor> makeNetlinkPathMonitor() {
  return std::make_unique<NetlinkPathMonitor>();
}

}  // namespace platform
