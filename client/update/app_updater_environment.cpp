#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "base/thread_dispatch_queue.h"
#include "client/framework/storage/client_configuration.h"
#include "client/framework/storage/user_defaults.h"
#include "client/update/app_updater.h"
#include "client/update/engine_updater_object.h"
#include "client/update/missing_configuration.h"
#include "client/update/user_defaults_update_settings.h"
#include "platform/update/device_facts.h"

namespace orvanta {

namespace {

// Keys the machine id to this program, so the feed never sees the machine's own id.
constexpr const char* kApplicationId = "6f7276616e74612d7570646174653031";

std::filesystem::path cacheFolder() {
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/')
    return xdg;
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    return std::filesystem::path(home) / ".cache";
  return "/var/tmp";
}

// The folder the program is installed in: the installed program folder when the program runs from inside it,
// else the folder of this copy (the parent of "bin" when it lies in one).
std::filesystem::path installFolder(const std::filesystem::path& executable,
                                    const std::string& programFolder) {
  if (!programFolder.empty()) {
    const auto relative = executable.lexically_relative(programFolder);
    if (!relative.empty() && *relative.begin() != "..")
      return programFolder;
  }
  const auto folder = executable.parent_path();
  return folder.filename() == "bin" ? folder.parent_path() : folder;
}

}  // namespace

AppUpdaterEnvironment AppUpdaterEnvironment::standard() {
  AppUpdaterEnvironment environment;
  // Until the program hands over its main thread, the driver runs on a queue of its own.
  environment.mainExecutor = [](std::function<void()> task) {
    static auto queue = std::make_shared<ThreadDispatchQueue>("AppUpdater Thread");
    queue->async(std::move(task));
  };
  environment.scheduler = Scheduler::system();
  environment.defaults = &UserDefaults::standard();
  environment.build = BuildInfo::main();
  environment.feedURL = [] { return ClientConfiguration::shared().updateFeedURL; };
  environment.publicKey = [] { return ClientConfiguration::shared().updatePublicKey; };
  environment.stopProgram = [](std::string_view key) { stopWithMissingConfiguration(key); };
  environment.print = [](std::string_view line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
  };
  environment.deviceIdentifier = [] {
    return "linux-" + platform::update::device_facts::kernelMajorMinor().value_or("0.0") + "-" +
           platform::update::device_facts::appSpecificMachineId(kApplicationId).value_or("unknown");
  };
  environment.osVersion = [] { return platform::update::device_facts::osPrettyName().value_or(""); };
  const auto executor = environment.mainExecutor;
  const auto build = environment.build;
  environment.makeUpdaterObject = [executor, build](AppUpdater& driver) -> std::shared_ptr<UpdaterObject> {
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    platform::update::UpdateHost host;
    host.displayVersion = build.releaseVersionNumber().value_or("");
    host.buildVersion = build.buildVersionNumber().value_or("");
    host.installFolder = installFolder(executable, build.programFolder);
    host.installHelper = executable.parent_path() / "orvanta-update-install";
    platform::update::UpdaterEnvironment engine;
    engine.mainExecutor = driver.environment().mainExecutor ? driver.environment().mainExecutor : executor;
    engine.scheduler = driver.environment().scheduler;
    engine.settings = std::make_shared<UserDefaultsUpdateSettings>(
        driver.environment().defaults ? *driver.environment().defaults : UserDefaults::standard());
    engine.publicKey = driver.environment().publicKey ? driver.environment().publicKey().value_or("") : "";
    engine.stagingRoot = cacheFolder() / "orvanta" / "update-staging";
    return std::make_shared<EngineUpdaterObject>(driver, std::move(host), std::move(engine));
  };
  return environment;
}

}  // namespace orvanta
