#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/executor.h"
#include "base/scheduler.h"
#include "platform/net/http_client.h"
#include "platform/net/http_types.h"
#include "platform/update/update_item.h"
#include "platform/update/update_settings.h"
#include "platform/update/updater_delegate.h"
#include "platform/update/user_driver.h"

namespace orvanta {
class ThreadDispatchQueue;
}

namespace platform::update {

// The installation being updated.
struct UpdateHost {
  std::string displayVersion;
  std::string buildVersion;  // only a newer build than this is offered
  std::filesystem::path installFolder;
  // Run through pkexec when the install folder belongs to someone else.
  std::filesystem::path installHelper;
};

struct UpdaterEnvironment {
  // Runs the driver's and the delegate's calls; all public operations are called there too.
  orvanta::Executor mainExecutor;
  std::shared_ptr<orvanta::Scheduler> scheduler;  // background checks
  std::shared_ptr<UpdateSettings> settings;
  // Base64 of the Ed25519 public key every archive must be signed with.
  std::string publicKey;
  // A private folder is made inside for each download.
  std::filesystem::path stagingRoot;
  net::ConnectionOptions connection;
  double checkIntervalSeconds = 3600.0;
};

// The update engine: fetches the feed over HTTPS with the extra headers, offers the newest build newer than the
// host's, downloads its archive into a private staging folder, checks its Ed25519 signature before anything
// else touches it, unpacks it and swaps it in place of the install folder. Never relaunches anything.
//
// A cycle: check -> feed -> offer (driver) -> download -> signature -> extraction -> ready to install (driver)
// -> swap -> done; an error at any step aborts it with `didAbortWithError` and nothing installed.
class Updater final : public std::enable_shared_from_this<Updater> {
 public:
  static std::shared_ptr<Updater> create(UpdateHost host,
                                         UserDriver& userDriver,
                                         UpdaterDelegate& delegate,
                                         UpdaterEnvironment environment);
  ~Updater();

  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;

  // Checks the configuration, asks for permission to check when never asked, and schedules background
  // checks. An error leaves the updater unstarted: checks then report it.
  std::optional<UpdateError> start();
  bool started() const { return started_; }

  void checkForUpdates();
  void checkForUpdatesInBackground();
  bool sessionInProgress() const { return sessionInProgress_; }

  bool automaticallyChecksForUpdates() const;
  void setAutomaticallyChecksForUpdates(bool value);
  bool automaticallyDownloadsUpdates() const;
  void setAutomaticallyDownloadsUpdates(bool value);

  const net::HttpHeaders& httpHeaders() const { return httpHeaders_; }
  void setHttpHeaders(net::HttpHeaders headers) { httpHeaders_ = std::move(headers); }

  // The application quits: an update that waits for it is installed now.
  void applicationWillTerminate();

  // The staging folder of the current cycle (empty outside one), for tests.
  const std::filesystem::path& stagingFolder() const { return staging_; }

 private:
  Updater(UpdateHost host, UserDriver& userDriver, UpdaterDelegate& delegate, UpdaterEnvironment environment);

  void beginCycle(bool userInitiated);
  void onFeed(net::HttpResponse response);
  void offer(UpdateStage stage);
  void download(bool visible);
  void onArchive(bool visible, net::HttpResponse response);
  void extract(bool visible);
  void readyToInstall();
  void install();
  void waitForQuit();
  void abortCycle(UpdateError error);
  void finishCycle(std::optional<UpdateError> error);
  void scheduleNextCheck();
  // Runs `task` on the main executor while this updater lives and the cycle is still `cycle`.
  std::function<void()> onMain(std::function<void()> task);
  std::function<void()> onMainForCycle(std::function<void()> task);

  const UpdateHost host_;
  UserDriver& userDriver_;
  UpdaterDelegate& delegate_;
  const UpdaterEnvironment environment_;
  std::shared_ptr<orvanta::ThreadDispatchQueue> worker_;

  bool started_ = false;
  net::HttpHeaders httpHeaders_;
  bool sessionInProgress_ = false;
  bool userInitiated_ = false;
  bool waitingForQuit_ = false;
  unsigned cycle_ = 0;
  unsigned scheduleGeneration_ = 0;
  std::optional<UpdateItem> item_;
  std::filesystem::path staging_;
  std::shared_ptr<net::HttpCall> call_;
};

}  // namespace platform::update
