#include "platform/update/updater.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <system_error>

#include "base/file_io.h"
#include "base/thread_dispatch_queue.h"
#include "base/log/log.h"
#include "platform/net/http_client.h"
#include "platform/update/appcast_parser.h"
#include "platform/update/archive_extractor.h"
#include "platform/update/archive_signature.h"
#include "platform/update/build_version.h"
#include "platform/update/install_swap.h"
#include "platform/update/version_comparator.h"

namespace platform::update {

namespace {

constexpr std::string_view kComponent = "Updater";
constexpr std::size_t kMaximumFeedSize = 4 << 20;
constexpr std::uint64_t kUpdaterMaximumArchiveSize = 1ull << 30;

bool isHttps(std::string_view url) {
  return url.substr(0, 8) == "https://" && url.size() > 8;
}

UpdateError makeError(UpdateError::Code code, std::string text) {
  return UpdateError{code, std::move(text)};
}

// A fresh private folder for one cycle's download; nothing when the staging root is not ours.
std::optional<std::filesystem::path> makeStagingFolder(const std::filesystem::path& root) {
  std::error_code error;
  std::filesystem::create_directories(root, error);
  struct stat info {};
  if (::lstat(root.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid())
    return std::nullopt;
  ::chmod(root.c_str(), 0700);
  std::string pattern = (root / "update-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    return std::nullopt;
  return std::filesystem::path(pattern);
}

// Swaps the install folder for the unpacked update when it is ours to replace. A folder of another user (root)
// is replaced by the install helper through pkexec, which trusts nothing we prepared: it gets the signed
// archive on its standard input and checks, unpacks and installs it itself, into the folder it was built for.
orvanta::Expected<void> performInstall(const UpdateHost& host,
                                       const std::filesystem::path& staging,
                                       const std::string& signature) {
  if (canReplaceInstallFolder(host.installFolder))
    return swapInstallFolder(staging / "extracted", host.installFolder);
  if (host.installHelper.empty() || !host.installHelper.is_absolute())
    return orvanta::Error{"the install folder belongs to another user and no install helper is configured"};
  if (host.installHelper.parent_path() != host.installFolder)
    return orvanta::Error{"the install helper does not belong to the install folder"};
  const auto archive = staging / "update.archive";
  const int fd = ::open(archive.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return orvanta::Error{"the downloaded update cannot be read"};
  const bool ok = runAndWait(privilegedInstallArguments(host.installHelper, signature), fd);
  ::close(fd);
  if (!ok)
    return orvanta::Error{"the privileged install helper failed"};
  return {};
}

}  // namespace

std::shared_ptr<Updater> Updater::create(UpdateHost host,
                                         UserDriver& userDriver,
                                         UpdaterDelegate& delegate,
                                         UpdaterEnvironment environment) {
  return std::shared_ptr<Updater>(new Updater(std::move(host), userDriver, delegate, std::move(environment)));
}

Updater::Updater(UpdateHost host,
                 UserDriver& userDriver,
                 UpdaterDelegate& delegate,
                 UpdaterEnvironment environment)
    : host_(std::move(host)),
      userDriver_(userDriver),
      delegate_(delegate),
      environment_(std::move(environment)),
      worker_(std::make_shared<orvanta::ThreadDispatchQueue>("Update Worker")) {}

Updater::~Updater() {
  if (call_)
    call_->cancel();
  worker_->stop();
  if (!staging_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(staging_, ignored);
  }
}

std::function<void()> Updater::onMain(std::function<void()> task) {
  return [weak = weak_from_this(), executor = environment_.mainExecutor, task = std::move(task)] {
    executor([weak, task] {
      // Held for the whole task: the updater must not go away while it runs.
      if (auto self = weak.lock())
        task();
    });
  };
}

std::function<void()> Updater::onMainForCycle(std::function<void()> task) {
  return onMain([this, cycle = cycle_, task = std::move(task)] {
    if (cycle == cycle_ && sessionInProgress_)
      task();
  });
}

std::optional<UpdateError> Updater::start() {
  if (!isValidPublicKey(environment_.publicKey))
    return makeError(UpdateError::Code::notConfigured,
                     "The update signing key is not an Ed25519 public key.");
  if (!environment_.settings || !environment_.mainExecutor || !environment_.scheduler)
    return makeError(UpdateError::Code::notConfigured,
                     "The updater is missing its settings or its executors.");
  started_ = true;
  if (!environment_.settings->boolValue(UpdateSettings::kAutomaticallyChecks) &&
      delegate_.shouldPromptForPermissionToCheckForUpdates(*this)) {
    userDriver_.showUpdatePermissionRequest([weak = weak_from_this()](bool automaticChecks, bool) {
      if (auto self = weak.lock())
        self->setAutomaticallyChecksForUpdates(automaticChecks);
    });
  }
  scheduleNextCheck();
  return std::nullopt;
}

bool Updater::automaticallyChecksForUpdates() const {
  return environment_.settings &&
         environment_.settings->boolValue(UpdateSettings::kAutomaticallyChecks).value_or(false);
}

void Updater::setAutomaticallyChecksForUpdates(bool value) {
  if (environment_.settings)
    environment_.settings->setBool(UpdateSettings::kAutomaticallyChecks, value);
}

bool Updater::automaticallyDownloadsUpdates() const {
  return environment_.settings &&
         environment_.settings->boolValue(UpdateSettings::kAutomaticallyDownloads).value_or(false);
}

void Updater::setAutomaticallyDownloadsUpdates(bool value) {
  if (environment_.settings)
    environment_.settings->setBool(UpdateSettings::kAutomaticallyDownloads, value);
}

void Updater::scheduleNextCheck() {
  if (!started_)
    return;
  if (!automaticallyChecksForUpdates()) {
    delegate_.willNotScheduleUpdateCheck(*this);
    return;
  }
  delegate_.willScheduleUpdateCheck(*this, environment_.checkIntervalSeconds);
  const auto delay = std::chrono::duration_cast<orvanta::Scheduler::Duration>(
      std::chrono::duration<double>(environment_.checkIntervalSeconds));
  // Only the latest scheduled check runs: every finished cycle schedules anew.
  const unsigned generation = ++scheduleGeneration_;
  environment_.scheduler->schedule(delay, onMain([this, generation] {
                                     if (generation == scheduleGeneration_ && automaticallyChecksForUpdates())
                                       checkForUpdatesInBackground();
                                   }));
}

void Updater::checkForUpdates() {
  if (sessionInProgress_) {
    userDriver_.showUpdateInFocus();
    return;
  }
  beginCycle(true);
}

void Updater::checkForUpdatesInBackground() {
  if (sessionInProgress_)
    return;
  beginCycle(false);
}

void Updater::beginCycle(bool userInitiated) {
  ++cycle_;
  sessionInProgress_ = true;
  userInitiated_ = userInitiated;
  waitingForQuit_ = false;
  item_.reset();
  if (!started_) {
    abortCycle(makeError(UpdateError::Code::notConfigured, "The updater has not been started."));
    return;
  }
  if (userInitiated) {
    userDriver_.showUserInitiatedUpdateCheck(onMainForCycle([this] { finishCycle(std::nullopt); }));
  }
  const std::string feed = delegate_.feedURLString(*this);
  if (!isHttps(feed)) {
    abortCycle(
        makeError(UpdateError::Code::feedNotLoaded, "The update feed address is not an HTTPS address."));
    return;
  }
  net::HttpRequest request;
  request.url = feed;
  request.headers = httpHeaders_;
  request.connection = environment_.connection;
  // A larger answer is refused as it arrives, not read whole first.
  request.maxResponseBytes = kMaximumFeedSize;
  auto response = std::make_shared<net::HttpResponse>();
  auto deliver = onMainForCycle([this, response] { onFeed(std::move(*response)); });
  call_ = net::sendHttpRequest(std::move(request), [response, deliver](net::HttpResponse r) {
    *response = std::move(r);
    deliver();
  });
}

void Updater::onFeed(net::HttpResponse response) {
  call_.reset();
  if (response.error == net::HttpError::responseTooLarge) {
    abortCycle(makeError(UpdateError::Code::feedInvalid, "The update feed is too large."));
    return;
  }
  if (!response.ok() || response.status != 200) {
    abortCycle(makeError(
        UpdateError::Code::feedNotLoaded,
        "The update feed could not be loaded (" +
            (response.ok() ? "HTTP " + std::to_string(response.status) : response.errorText) + ")."));
    return;
  }
  if (response.body.size() > kMaximumFeedSize) {
    abortCycle(makeError(UpdateError::Code::feedInvalid, "The update feed is too large."));
    return;
  }
  const auto appcast = parseAppcast(response.body);
  if (!appcast) {
    abortCycle(makeError(UpdateError::Code::feedInvalid,
                         "The update feed is not valid: " + appcast.error().message + "."));
    return;
  }
  delegate_.didFinishLoadingAppcast(*this, *appcast);

  const auto channels = delegate_.allowedChannels(*this);
  const UpdateItem* best = nullptr;
  for (const auto& item : appcast->items) {
    const bool platformFits = item.os.empty() || item.os == "linux";
    const bool channelFits = item.channel.empty() || channels.count(item.channel) > 0;
    if (!platformFits || !channelFits || item.buildVersion.empty() || !isHttps(item.archiveUrl) ||
        item.edSignature.empty())
      continue;
    if (compareVersions(item.buildVersion, host_.buildVersion) <= 0)
      continue;
    if (best == nullptr || compareVersions(item.buildVersion, best->buildVersion) > 0)
      best = &item;
  }
  if (best == nullptr) {
    const auto error = makeError(UpdateError::Code::noUpdate, "You're up to date.");
    delegate_.didNotFindUpdate(*this, error);
    if (userInitiated_)
      userDriver_.showUpdateNotFound(error, onMainForCycle([this] { finishCycle(std::nullopt); }));
    else
      finishCycle(std::nullopt);
    return;
  }
  item_ = *best;
  delegate_.didFindValidUpdate(*this, *item_);
  if (!userInitiated_ && automaticallyDownloadsUpdates())
    download(false);
  else
    offer(UpdateStage::notDownloaded);
}

void Updater::offer(UpdateStage stage) {
  auto answered = std::make_shared<bool>(false);
  const unsigned cycle = cycle_;
  userDriver_.showUpdateFound(*item_, stage,
                              [weak = weak_from_this(), answered, cycle, stage](UpdateChoice choice) {
                                auto self = weak.lock();
                                if (!self || *answered || cycle != self->cycle_ || !self->sessionInProgress_)
                                  return;
                                *answered = true;
                                self->delegate_.userDidMakeChoice(*self, choice, *self->item_, stage);
                                if (choice != UpdateChoice::install) {
                                  self->finishCycle(std::nullopt);
                                } else if (stage == UpdateStage::downloaded) {
                                  self->readyToInstall();
                                } else {
                                  self->download(true);
                                }
                              });
}

void Updater::download(bool visible) {
  const auto staging = makeStagingFolder(environment_.stagingRoot);
  if (!staging) {
    abortCycle(
        makeError(UpdateError::Code::downloadFailed, "The update cannot be staged: no private folder."));
    return;
  }
  staging_ = *staging;
  if (visible) {
    userDriver_.showDownloadInitiated(onMainForCycle([this] {
      delegate_.userDidCancelDownload(*this);
      finishCycle(std::nullopt);
    }));
  }
  delegate_.willDownloadUpdate(*this, *item_);
  if (visible && item_->length > 0)
    userDriver_.showDownloadDidReceiveExpectedContentLength(item_->length);
  net::HttpRequest request;
  request.url = item_->archiveUrl;
  request.connection = environment_.connection;
  request.timeout = std::chrono::minutes(30);
  request.maxResponseBytes = kUpdaterMaximumArchiveSize;
  auto response = std::make_shared<net::HttpResponse>();
  auto deliver = onMainForCycle([this, visible, response] { onArchive(visible, std::move(*response)); });
  call_ = net::sendHttpRequest(std::move(request), [response, deliver](net::HttpResponse r) {
    *response = std::move(r);
    deliver();
  });
}

void Updater::onArchive(bool visible, net::HttpResponse response) {
  call_.reset();
  std::optional<UpdateError> error;
  if (!response.ok() || response.status != 200) {
    error = makeError(UpdateError::Code::downloadFailed,
                      "The update could not be downloaded (" +
                          (response.ok() ? "HTTP " + std::to_string(response.status) : response.errorText) +
                          ").");
  } else if (response.body.size() > kUpdaterMaximumArchiveSize ||
             (item_->length > 0 && response.body.size() != item_->length)) {
    error = makeError(UpdateError::Code::downloadFailed,
                      "The downloaded update does not have the announced length.");
  }
  if (error) {
    delegate_.failedToDownloadUpdate(*this, *item_, *error);
    abortCycle(*error);
    return;
  }
  if (visible)
    userDriver_.showDownloadDidReceiveData(response.body.size());
  delegate_.didDownloadUpdate(*this, *item_);

  // The signature is checked before the archive is even written where extraction would read it.
  auto body = std::make_shared<std::string>(std::move(response.body));
  auto done = std::make_shared<std::optional<UpdateError>>();
  auto next = onMainForCycle([this, done, visible] {
    if (*done)
      abortCycle(**done);
    else
      extract(visible);
  });
  worker_->async([body, done, next, key = environment_.publicKey, signature = item_->edSignature,
                  archive = staging_ / "update.archive"] {
    if (!verifyArchiveSignature(*body, signature, key)) {
      *done = makeError(UpdateError::Code::signatureInvalid,
                        "The update's signature does not match; the update was not installed.");
    } else {
      const int fd = ::open(archive.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
      const bool written = fd >= 0 && orvanta::file_io::writeAll(fd, *body);
      if (fd >= 0)
        ::close(fd);
      if (!written)
        *done = makeError(UpdateError::Code::downloadFailed,
                          "The update could not be written to its staging folder.");
    }
    next();
  });
}

void Updater::extract(bool visible) {
  delegate_.willExtractUpdate(*this, *item_);
  if (visible)
    userDriver_.showDownloadDidStartExtractingUpdate();
  auto result = std::make_shared<orvanta::Expected<void>>();
  auto refusal = std::make_shared<std::optional<std::string>>();
  auto next = onMainForCycle([this, result, refusal, visible] {
    if (!*result) {
      abortCycle(makeError(UpdateError::Code::extractionFailed,
                           "The update could not be unpacked: " + result->error().message + "."));
      return;
    }
    if (*refusal) {
      abortCycle(
          makeError(UpdateError::Code::notNewerBuild, "The update was not installed: " + **refusal + "."));
      return;
    }
    delegate_.didExtractUpdate(*this, *item_);
    if (visible)
      readyToInstall();
    else
      waitForQuit();
  });
  auto progress = [weak = weak_from_this(), executor = environment_.mainExecutor, cycle = cycle_,
                   visible](double f) {
    if (!visible)
      return;
    executor([weak, cycle, f] {
      auto self = weak.lock();
      if (self && self->cycle_ == cycle && self->sessionInProgress_)
        self->userDriver_.showExtractionReceivedProgress(f);
    });
  };
  worker_->async([result, refusal, next, progress, staging = staging_, running = host_.buildVersion] {
    *result = extractArchive(staging / "update.archive", staging / "extracted", progress);
    // The feed's version is not signed: the archive must name a newer build itself, or an older signed
    // archive offered under a new version would roll the installation back.
    if (*result)
      *refusal = refuseNotNewerBuild(staging / "extracted", running);
    next();
  });
}

void Updater::waitForQuit() {
  waitingForQuit_ = true;
  const bool handled = delegate_.willInstallUpdateOnQuit(*this, *item_, onMainForCycle([this] {
    if (waitingForQuit_)
      install();
  }));
  if (!handled) {
    waitingForQuit_ = false;
    offer(UpdateStage::downloaded);
  }
}

void Updater::applicationWillTerminate() {
  if (!sessionInProgress_ || !waitingForQuit_)
    return;
  waitingForQuit_ = false;
  delegate_.willInstallUpdate(*this, *item_);
  const auto result = performInstall(host_, staging_, item_->edSignature);
  if (!result)
    abortCycle(makeError(UpdateError::Code::installFailed,
                         "The update could not be installed: " + result.error().message + "."));
  else
    finishCycle(std::nullopt);
}

void Updater::readyToInstall() {
  auto answered = std::make_shared<bool>(false);
  userDriver_.showReadyToInstallAndRelaunch(
      [weak = weak_from_this(), answered, cycle = cycle_](UpdateChoice choice) {
        auto self = weak.lock();
        if (!self || *answered || cycle != self->cycle_ || !self->sessionInProgress_)
          return;
        *answered = true;
        if (choice == UpdateChoice::install)
          self->install();
        else
          self->finishCycle(std::nullopt);
      });
}

void Updater::install() {
  waitingForQuit_ = false;
  delegate_.willInstallUpdate(*this, *item_);
  userDriver_.showInstallingUpdate(false, [] {});
  auto result = std::make_shared<orvanta::Expected<void>>();
  auto next = onMainForCycle([this, result] {
    if (!*result) {
      abortCycle(makeError(UpdateError::Code::installFailed,
                           "The update could not be installed: " + result->error().message + "."));
      return;
    }
    // The program decides for itself whether to start again; the updater never relaunches anything.
    delegate_.shouldRelaunchApplication(*this);
    userDriver_.showUpdateInstalledAndRelaunched(false,
                                                 onMainForCycle([this] { finishCycle(std::nullopt); }));
  });
  worker_->async([result, next, host = host_, staging = staging_, signature = item_->edSignature] {
    *result = performInstall(host, staging, signature);
    next();
  });
}

void Updater::abortCycle(UpdateError error) {
  platform::log(LogLevel::warning, kComponent, "Update aborted: " + error.localizedDescription);
  delegate_.didAbortWithError(*this, error);
  if (userInitiated_ || item_) {
    userDriver_.showUpdaterError(error, onMainForCycle([this, error] { finishCycle(error); }));
  } else {
    finishCycle(error);
  }
}

void Updater::finishCycle(std::optional<UpdateError> error) {
  if (!sessionInProgress_)
    return;
  if (call_) {
    call_->cancel();
    call_.reset();
  }
  userDriver_.dismissUpdateInstallation();
  sessionInProgress_ = false;
  waitingForQuit_ = false;
  ++cycle_;
  if (!staging_.empty()) {
    const auto staging = staging_;
    staging_.clear();
    worker_->async([staging] {
      std::error_code ignored;
      std::filesystem::remove_all(staging, ignored);
    });
  }
  delegate_.didFinishUpdateCycle(*this, error);
  scheduleNextCheck();
}

}  // namespace platform::update
