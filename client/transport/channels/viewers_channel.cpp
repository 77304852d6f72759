#include "client/transport/channels/viewers_channel.h"

#include <algorithm>
#include <utility>

#include "client/logging/logging.h"

namespace orvanta {

namespace {

constexpr std::string_view kViewersChannelComponent = "Viewers Channel";

ApplicationLogger& viewersChannelLogger() {
  return Logging::shared().logger();
}

}  // namespace

ViewersChannel::ViewersChannel(std::weak_ptr<ServiceProvider> services)
    : Channel(ChannelName::Viewers, std::move(services)) {}

std::optional<Viewer> ViewersChannel::parseViewer(const Json& item) {
  const auto cid = item.is_object() ? item.find("cid") : item.end();
  const auto name = item.is_object() ? item.find("name") : item.end();
  if (!item.is_object() || cid == item.end() || !cid->is_string() || name == item.end() ||
      !name->is_string()) {
    viewersChannelLogger().error(kViewersChannelComponent,
                                 "Failed to parse id and name from added viewer: " + item.dump());
    return std::nullopt;
  }
  Viewer viewer;
  viewer.id = cid->get<std::string>();
  viewer.name = name->get<std::string>();
  if (auto sig = item.find("sig"); sig != item.end() && sig->is_string())
    viewer.sig = sig->get<std::string>();
  return viewer;
}

std::vector<Viewer> ViewersChannel::viewersFromSubscription(const Json& data) {
  std::vector<Viewer> viewers;
  if (!data.is_array() || data.size() < 2 || !data[1].is_object())
    return viewers;
  const auto shared = data[1].find("sharedData");
  if (shared == data[1].end() || !shared->is_object())
    return viewers;
  for (const auto& [key, entry] : shared->items()) {
    if (!entry.is_object())
      continue;
    const auto value = entry.find("value");
    if (value == entry.end() || !value->is_object())
      continue;
    if (auto viewer = parseViewer(*value))
      viewers.push_back(std::move(*viewer));
  }
  return viewers;
}

std::vector<Viewer> ViewersChannel::viewersFromPub(const Json& data) {
  std::vector<Viewer> viewers;
  if (!data.is_array())
    return viewers;
  for (const auto& item : data) {
    if (!item.is_object())
      continue;
    const auto value = item.find("value");
    if (value == item.end() || !value->is_object())
      continue;
    if (auto viewer = parseViewer(*value))
      viewers.push_back(std::move(*viewer));
  }
  return viewers;
}

std::optional<std::string> ViewersChannel::removedViewerId(const Json& data) {
  if (!data.is_array() || data.empty() || !data.back().is_string())
    return std::nullopt;
  return data.back().get<std::string>();
}

bool ViewersChannel::admit(const Viewer& viewer) {
  std::string refusal;
  {
    std::lock_guard lock(rosterLock_);
    if (present_.count(viewer.id) != 0)
      return true;
    if (present_.size() >= kMaximumViewers)
      refusal = "more than " + std::to_string(kMaximumViewers) + " viewers at once";
    else if (seen_.count(viewer.id) == 0 && seen_.size() >= kMaximumViewersPerSession)
      refusal = "more than " + std::to_string(kMaximumViewersPerSession) + " viewers in this session";
    if (refusal.empty()) {
      present_.insert(viewer.id);
      seen_.insert(viewer.id);
      return true;
    }
  }
  viewersChannelLogger().error(kViewersChannelComponent, "Viewer refused, " + refusal + ": " + viewer.description());
  return false;
}

void ViewersChannel::childSubscribeHandler(const Json& data) {
  viewersChannelLogger().info(kViewersChannelComponent, "childSubscribeHandler: " + data.dump());
  if (!data.is_array() || data.size() < 2)
    return;
  {
    std::lock_guard lock(rosterLock_);
    present_.clear();
    seen_.clear();
  }
  auto viewers = viewersFromSubscription(data);
  viewers.erase(std::remove_if(viewers.begin(), viewers.end(), [this](const Viewer& v) { return !admit(v); }),
                viewers.end());
  if (auto target = delegate())
    target->didRequestUpdateViewers(std::move(viewers));
}

void ViewersChannel::pubEventHandler(const Json& data, const Ack&) {
  for (auto& viewer : viewersFromPub(data)) {
    if (!admit(viewer))
      continue;
    viewersChannelLogger().info(kViewersChannelComponent, "ViewerChannels addViewer " + viewer.description());
    if (auto target = delegate())
      target->didRequestAddViewer(std::move(viewer));
    else
      viewersChannelLogger().error(kViewersChannelComponent, "delegate is nil");
  }
}

void ViewersChannel::removedEventHandler(const Json& data, const Ack&) {
  viewersChannelLogger().info(kViewersChannelComponent, "ViewerChannels removedEventHandler " + data.dump());
  if (!data.is_array() || data.empty())
    return;
  if (auto identifier = removedViewerId(data)) {
    {
      std::lock_guard lock(rosterLock_);
      present_.erase(*identifier);
    }
    if (auto target = delegate())
      target->didRequestRemoveViewer(std::move(*identifier));
    else
      viewersChannelLogger().error(kViewersChannelComponent, "delegate is nil");
    return;
  }
  viewersChannelLogger().error(kViewersChannelComponent, "Failed to parse viewer id from: " + data.dump());
}

}  // namespace orvanta
