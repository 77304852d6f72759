#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/media/events/streaming_display.h"
#include "platform/input/physical_input_grab.h"

namespace orvanta {

// One curtain window over one monitor. The window system's half (Qt) implements it; all calls come from the
// manager's thread.
class PrivacyCurtainWindow {
 public:
  virtual ~PrivacyCurtainWindow() = default;
  // The monitor's rectangle in root-window coordinates.
  virtual void setFrame(const StreamingDisplay::Rect& frame) = 0;
  // The monitor kept its place but may have a new size: hide the content, resize, fade the content back in.
  virtual void refit(const StreamingDisplay::Rect& frame) = 0;
  virtual void setMessage(const std::string& message) = 0;
  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void close() = 0;
  // The X window id, for leaving the window out of screen captures; 0 while it has none.
  virtual uint32_t windowID() const = 0;
};

// Keeps one curtain per monitor, shows and hides them with the remote-control model, blocks local input while
// shown (the person at the computer can still end the curtain with Super+Escape) and reports each switch to
// the session's activity transcript. Driven from one thread (the UI thread); `windowIDs` may be read from any.
class PrivacyCurtainViewManager {
 public:
  struct Links {
    // Makes the window for a monitor (placed by a following setFrame).
    std::function<std::unique_ptr<PrivacyCurtainWindow>(const StreamingDisplay&)> createWindow;
    // "logTranscript" on "info_log".
    std::function<void(const std::string&)> logTranscript;
    // The local dismissal (the remote-control loop's stopPrivacyCurtain); called on the grab's thread.
    std::function<void()> dismiss;
    // Translations of the message's parts; the defaults are the English texts.
    std::function<std::string(const std::string& key)> localized;
  };

  PrivacyCurtainViewManager(Links links, std::shared_ptr<platform::PhysicalInputGrab> grab);
  ~PrivacyCurtainViewManager();

  // Reconciles the curtains with the monitors: a monitor keeps its curtain while its physical id and display
  // stay (refitted to the new frame), gets a new one when it moved to another output, and curtains of
  // monitors that went are closed. With the curtain on, all are shown again at the end.
  void updatePrivacyCurtains(const std::vector<StreamingDisplay>& displays);
  // Follows the remote-control model: every value shows or hides; only switches reach the transcript.
  void showPrivacyCurtain(const std::optional<std::string>& requestor);
  void hidePrivacyCurtain();

  bool isOn() const { return pcOn_; }
  const Links& links() const { return links_; }
  std::string curtainMessage() const;
  // The X ids of every curtain window (shown or not), for leaving them out of screen captures.
  std::vector<uint32_t> windowIDs() const;

  // Whether a key press seen while blocking ends the curtain: Escape with Super and nothing else held.
  // `held` are the keysyms held before this press.
  static bool isDismissal(uint32_t keysym, const std::set<uint32_t>& held);

 private:
  struct Curtain {
    std::string physicalID;
    uint32_t displayID = 0;
    std::unique_ptr<PrivacyCurtainWindow> window;
  };

  void publishWindowIDs();
  void disableLocalInput();
  void enableLocalInput();
  void onGrabbedKey(const platform::InputEvent& event);
  std::string text(const std::string& key, const std::string& fallback) const;

  Links links_;
  std::shared_ptr<platform::PhysicalInputGrab> grab_;
  std::vector<Curtain> curtains_;
  bool pcOn_ = false;
  std::string userDescription_;
  bool grabInstalled_ = false;
  mutable std::mutex idsLock_;
  std::vector<uint32_t> shownIDs_;
  std::mutex keysLock_;
  std::set<uint32_t> heldKeys_;
};

// Has every screen capture leave out the manager's curtain windows (for as long as the manager lives).
void installCurtainCaptureExclusion(std::weak_ptr<const PrivacyCurtainViewManager> manager);

}  // namespace orvanta
