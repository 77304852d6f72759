#include "client/media/remote_control/privacy_curtain_view_manager.h"

#include <map>
#include <utility>

#include "client/framework/screens/ov_screen_platform.h"
#include "client/framework/text/key_combination.h"
#include "client/logging/logging.h"

namespace orvanta {

namespace {

constexpr std::string_view kPrivacyCurtainViewManagerComponent = "PrivacyCurtainPC";
constexpr uint32_t kEscape = 0xff1b;
constexpr uint32_t kSuperLeft = 0xffeb;
constexpr uint32_t kSuperRight = 0xffec;

ApplicationLogger& logger() {
  return Logging::shared().logger();
}

}  // namespace

PrivacyCurtainViewManager::PrivacyCurtainViewManager(Links links,
                                                     std::shared_ptr<platform::PhysicalInputGrab> grab)
    : links_(std::move(links)), grab_(std::move(grab)) {
  userDescription_ = text("Agent", "Technician");
}

PrivacyCurtainViewManager::~PrivacyCurtainViewManager() {
  // Never leave the person at the computer without mouse and keyboard.
  enableLocalInput();
  for (auto& curtain : curtains_) {
    if (curtain.window)
      curtain.window->close();
  }
}

std::string PrivacyCurtainViewManager::text(const std::string& key, const std::string& fallback) const {
  if (links_.localized) {
    std::string value = links_.localized(key);
    if (!value.empty() && value != key)
      return value;
  }
  return fallback;
}

std::string PrivacyCurtainViewManager::curtainMessage() const {
  return userDescription_ + " " + text("PrivacyScreenAgent", "is working on your computer.") + "\n " +
         text("PrivacyScreenOverride", "To end the privacy curtain, press") + " " +
         privacyCurtainEndKeysText();
}

void PrivacyCurtainViewManager::updatePrivacyCurtains(const std::vector<StreamingDisplay>& displays) {
  logger().info(kPrivacyCurtainViewManagerComponent, "updatePrivacyCurtains()");
  // Curtains by physical id, in their order, so two identical monitors (same id) keep one curtain each.
  std::map<std::string, std::vector<Curtain>> previous;
  for (auto& curtain : curtains_)
    previous[curtain.physicalID].push_back(std::move(curtain));
  curtains_.clear();
  std::map<std::string, std::size_t> used;

  for (const auto& display : displays) {
    if (!display.physicalID) {
      logger().warning(kPrivacyCurtainViewManagerComponent,
                       "Could not get screen or physicalID for display: id=" + std::to_string(display.id));
      continue;
    }
    const std::string& physicalID = *display.physicalID;
    auto& candidates = previous[physicalID];
    std::size_t& index = used[physicalID];
    Curtain curtain;
    if (index < candidates.size() && candidates[index].window && candidates[index].displayID == display.id) {
      curtain = std::move(candidates[index]);
      curtain.window->refit(display.frame);
      logger().debug(kPrivacyCurtainViewManagerComponent,
                     "Reusing existing curtain for physical ID: " + physicalID);
    } else {
      const bool replacing = index < candidates.size();
      if (replacing && candidates[index].window)
        candidates[index].window->close();
      curtain.physicalID = physicalID;
      curtain.displayID = display.id;
      if (links_.createWindow)
        curtain.window = links_.createWindow(display);
      if (curtain.window) {
        curtain.window->setFrame(display.frame);
        curtain.window->setMessage(curtainMessage());
      } else {
        logger().error(kPrivacyCurtainViewManagerComponent, "Failed to create privacy curtain window");
      }
      logger().debug(kPrivacyCurtainViewManagerComponent,
                     std::string(replacing ? "Replaced curtain due to screen change for physical ID: "
                                           : "Created new curtain for physical ID: ") +
                         physicalID);
    }
    if (index < candidates.size())
      candidates[index].window.reset();
    ++index;
    // While the curtain is on, a kept window stays up (it is raised again below): taking it down and
    // putting it up again would bare the screen beneath until it is drawn anew.
    if (curtain.window && !pcOn_)
      curtain.window->hide();
    curtains_.push_back(std::move(curtain));
  }

  // Whatever was not taken over belongs to a monitor that went (or to a surplus identical one).
  for (auto& [physicalID, candidates] : previous) {
    for (auto& curtain : candidates) {
      if (curtain.window) {
        logger().debug(kPrivacyCurtainViewManagerComponent, "Closing curtain for physical ID: " + physicalID);
        curtain.window->close();
      }
    }
  }

  publishWindowIDs();
  if (pcOn_)
    showPrivacyCurtain(std::nullopt);
}

void PrivacyCurtainViewManager::publishWindowIDs() {
  std::vector<uint32_t> ids;
  for (const auto& curtain : curtains_) {
    if (curtain.window && curtain.window->windowID() != 0)
      ids.push_back(curtain.window->windowID());
  }
  std::lock_guard guard(idsLock_);
  shownIDs_ = std::move(ids);
}

void PrivacyCurtainViewManager::showPrivacyCurtain(const std::optional<std::string>& requestor) {
  disableLocalInput();
  if (requestor)
    userDescription_ = *requestor;
  const std::string message = curtainMessage();
  // Published before any window is mapped, so no capture ever shows one.
  publishWindowIDs();
  for (auto& curtain : curtains_) {
    if (!curtain.window)
      continue;
    curtain.window->setMessage(message);
    curtain.window->show();
  }
  if (pcOn_)
    return;
  logger().debug(kPrivacyCurtainViewManagerComponent, "Show privacy curtain");
  if (links_.logTranscript)
    links_.logTranscript("Privacy curtain enabled");
  pcOn_ = true;
}

void PrivacyCurtainViewManager::hidePrivacyCurtain() {
  enableLocalInput();
  for (auto& curtain : curtains_) {
    if (curtain.window)
      curtain.window->hide();
  }
  if (pcOn_) {
    logger().debug(kPrivacyCurtainViewManagerComponent, "Hide privacy curtain");
    if (links_.logTranscript)
      links_.logTranscript("Privacy curtain disabled");
  }
  pcOn_ = false;
}

void installCurtainCaptureExclusion(std::weak_ptr<const PrivacyCurtainViewManager> manager) {
  OVScreenPlatform::update([manager = std::move(manager)](OVScreenPlatform& platform) {
    platform.privacyCurtainWindowIDs = [manager] {
      auto self = manager.lock();
      return self ? self->windowIDs() : std::vector<uint32_t>{};
    };
  });
}

std::vector<uint32_t> PrivacyCurtainViewManager::windowIDs() const {
  std::lock_guard guard(idsLock_);
  return shownIDs_;
}

bool PrivacyCurtainViewManager::isDismissal(uint32_t keysym, const std::set<uint32_t>& held) {
  if (keysym != kEscape || held.size() != 1)
    return false;
  const uint32_t only = *held.begin();
  return only == kSuperLeft || only == kSuperRight;
}

void PrivacyCurtainViewManager::onGrabbedKey(const platform::InputEvent& event) {
  bool dismiss = false;
  {
    std::lock_guard guard(keysLock_);
    if (event.kind == platform::InputEvent::Kind::keyPress) {
      dismiss = isDismissal(event.keysym, heldKeys_);
      heldKeys_.insert(event.keysym);
    } else if (event.kind == platform::InputEvent::Kind::keyRelease) {
      heldKeys_.erase(event.keysym);
    }
  }
  if (dismiss) {
    logger().info(kPrivacyCurtainViewManagerComponent, "Caught super+escape, ending the curtain");
    if (links_.dismiss)
      links_.dismiss();
  }
}

void PrivacyCurtainViewManager::disableLocalInput() {
  if (grabInstalled_ || !grab_)
    return;
  logger().info(kPrivacyCurtainViewManagerComponent, "Local input events disabled");
  {
    std::lock_guard guard(keysLock_);
    heldKeys_.clear();
  }
  if (grab_->grab([this](const platform::InputEvent& event) { onGrabbedKey(event); })) {
    grabInstalled_ = true;
  } else {
    // Left uninstalled so the next show tries again; the curtain does not block input until then.
    grab_->release();
    logger().error(kPrivacyCurtainViewManagerComponent, "Couldn't grab the local input devices!");
  }
}

void PrivacyCurtainViewManager::enableLocalInput() {
  if (!grabInstalled_ || !grab_)
    return;
  logger().info(kPrivacyCurtainViewManagerComponent, "Local input events enabled");
  grab_->release();
  grabInstalled_ = false;
}

}  // namespace orvanta
