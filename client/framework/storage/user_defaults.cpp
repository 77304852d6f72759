#include "client/framework/storage/user_defaults.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "base/bounded_json.h"
#include "base/file_io.h"
#include "client/logging/logging.h"

namespace orvanta {

namespace {

constexpr std::string_view kUserDefaultsComponent = "UserDefaults";

std::filesystem::path homeFolder() {
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    return home;
  if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
    return entry->pw_dir;
  return "/tmp";
}

std::string errorText(int error) {
  return std::system_category().message(error);
}

}  // namespace

std::filesystem::path UserDefaults::standardFile() {
  std::filesystem::path base;
  // The XDG rules ignore a relative value.
  if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && config[0] == '/')
    base = config;
  else
    base = homeFolder() / ".config";
  return base / "orvanta" / "defaults.json";
}

UserDefaults& UserDefaults::standard() {
  static UserDefaults defaults(standardFile());
  return defaults;
}

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {}

std::optional<nlohmann::json> UserDefaults::value(std::string_view key) const {
  std::lock_guard lock(mutex_);
  nlohmann::json object;
  if (read(object) != ReadOutcome::ok)
    return std::nullopt;
  auto found = object.find(std::string(key));
  if (found == object.end())
    return std::nullopt;
  return *found;
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
  auto found = value(key);
  if (!found || !found->is_string())
    return std::nullopt;
  return found->get<std::string>();
}

bool UserDefaults::set(std::string_view key, nlohmann::json value) {
  return modify(key, std::move(value));
}

bool UserDefaults::remove(std::string_view key) {
  return modify(key, std::nullopt);
}

bool UserDefaults::modify(std::string_view key, const std::optional<nlohmann::json>& value) {
  std::lock_guard lock(mutex_);
  nlohmann::json object = nlohmann::json::object();
  switch (read(object)) {
    case ReadOutcome::ok:
    case ReadOutcome::missing:
      break;
    case ReadOutcome::unreadable:
      // Writing now would replace settings we could not see.
      return false;
    case ReadOutcome::malformed: {
      // Keep the damaged file for whoever wants to repair it instead of overwriting what is left of it.
      auto aside = file_;
      aside += ".damaged";
      std::error_code error;
      std::filesystem::rename(file_, aside, error);
      if (error) {
        Logging::shared().logger().error(kUserDefaultsComponent,
                                         "Cannot move the damaged settings file aside: " + error.message());
        return false;
      }
      Logging::shared().logger().warning(kUserDefaultsComponent,
                                         "Damaged settings file moved to " + aside.string());
      object = nlohmann::json::object();
      break;
    }
  }
  if (value)
    object[std::string(key)] = *value;
  else if (object.erase(std::string(key)) == 0)
    return true;
  return write(object);
}

UserDefaults::ReadOutcome UserDefaults::read(nlohmann::json& object) const {
  int fd = ::open(file_.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT)
      return ReadOutcome::missing;
    Logging::shared().logger().error(kUserDefaultsComponent,
                                     "Cannot read settings file " + file_.string() + ": " + errorText(errno));
    return ReadOutcome::unreadable;
  }
  std::string data;
  if (int error = file_io::readToEnd(fd, data); error != 0) {
    ::close(fd);
    Logging::shared().logger().error(kUserDefaultsComponent,
                                     "Cannot read settings file " + file_.string() + ": " + errorText(error));
    return ReadOutcome::unreadable;
  }
  ::close(fd);
  // A value nested too deeply would end the process when it is copied out or the file written back.
  auto parsed = parseBoundedJSON(data);
  if (parsed.is_discarded() || !parsed.is_object()) {
    Logging::shared().logger().error(kUserDefaultsComponent, "Settings file " + file_.string() +
                                                                 " does not hold a JSON object of at most " +
                                                                 std::to_string(kMaxJSONNesting) + " levels");
    return ReadOutcome::malformed;
  }
  object = std::move(parsed);
  return ReadOutcome::ok;
}

bool UserDefaults::write(const nlohmann::json& object) const {
  auto fail = [&](const std::string& what, int error) {
    Logging::shared().logger().error(kUserDefaultsComponent,
                                     what + " " + file_.string() + ": " + errorText(error));
    return false;
  };
  const auto folder = file_.parent_path();
  std::error_code error;
  if (!std::filesystem::exists(folder, error)) {
    std::filesystem::create_directories(folder, error);
    if (error)
      return fail("Cannot create the folder of", error.value());
    ::chmod(folder.c_str(), 0700);
  }

  // A text that is not UTF-8 has no JSON form: refuse the change instead of letting the encoder throw.
  std::string bytes;
  try {
    bytes = object.dump(2) + "\n";
  } catch (const nlohmann::json::exception& exception) {
    Logging::shared().logger().error(
        kUserDefaultsComponent, "Cannot encode settings for " + file_.string() + ": " + exception.what());
    return false;
  }
  auto written =
      file_io::writeAtomically(file_, (folder / (file_.filename().string() + ".XXXXXX")).string(), bytes);
  switch (written.outcome) {
    case file_io::AtomicWriteResult::Outcome::written:
      break;
    case file_io::AtomicWriteResult::Outcome::notCreated:
      return fail("Cannot create a temporary file for", written.error);
    case file_io::AtomicWriteResult::Outcome::failed:
    case file_io::AtomicWriteResult::Outcome::abandoned:
      return fail("Cannot write settings file", written.error);
  }
  return true;
}

}  // namespace orvanta
