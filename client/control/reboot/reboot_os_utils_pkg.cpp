#include "client/control/reboot/reboot_os_utils_pkg.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <system_error>
#include <utility>

#include <plist/plist.h>

#include "base/file_io.h"
#include "base/path_utilities.h"
#include "client/logging/logging.h"
#include "base/log/secret_mask.h"

namespace orvanta {

namespace {

constexpr std::string_view kRebootOsUtilsPkgComponent = "RebootOSUtilsPKG";
// The file holds one short text; anything much larger is not ours.
constexpr off_t kMaximumSize = 64 * 1024;

void logError(std::string message) {
  Logging::shared().logger().error(kRebootOsUtilsPkgComponent, std::move(message));
}

void logInfo(std::string message) {
  Logging::shared().logger().info(kRebootOsUtilsPkgComponent, std::move(message));
}

std::string errorText(int error) {
  return std::system_category().message(error);
}

using PlistHandle = std::unique_ptr<void, decltype(&plist_free)>;

std::optional<std::string> serialise(std::string_view code) {
  PlistHandle dictionary(plist_new_dict(), &plist_free);
  plist_dict_set_item(dictionary.get(), "code", plist_new_string(std::string(code).c_str()));
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(dictionary.get(), &xml, &length);
  if (xml == nullptr)
    return std::nullopt;
  std::string data(xml, length);
  plist_to_xml_free(xml);
  return data;
}

}  // namespace

RebootOSUtilsPKG& RebootOSUtilsPKG::shared() {
  static RebootOSUtilsPKG* instance =
      new RebootOSUtilsPKG(PathUtilities::sharedSubdirectory(PathUtilities::kSupportFolderName));
  return *instance;
}

RebootOSUtilsPKG::RebootOSUtilsPKG(std::optional<std::filesystem::path> plistPath)
    : plistPath_(std::move(plistPath)) {}

std::optional<std::string> RebootOSUtilsPKG::codeFromPropertyList(std::string_view data) {
  if (data.empty() || data.size() > static_cast<std::size_t>(kMaximumSize))
    return std::nullopt;
  plist_t root = nullptr;
  plist_from_xml(data.data(), static_cast<uint32_t>(data.size()), &root);
  if (root == nullptr)
    return std::nullopt;
  PlistHandle holder(root, &plist_free);
  if (plist_get_node_type(root) != PLIST_DICT)
    return std::nullopt;
  plist_t code = plist_dict_get_item(root, "code");
  if (code == nullptr || plist_get_node_type(code) != PLIST_STRING)
    return std::nullopt;
  // The library's copying getter aborts on a text holding a zero byte; its pointer getter gives the length.
  uint64_t length = 0;
  const char* text = plist_get_string_ptr(code, &length);
  if (text == nullptr)
    return std::nullopt;
  std::string value(text, static_cast<std::size_t>(length));
  if (value.find('\0') != std::string::npos)
    return std::nullopt;
  return value;
}

std::optional<std::string> RebootOSUtilsPKG::readSessionCode() const {
  if (!plistPath_)
    return std::nullopt;
  auto file = *plistPath_ / kFileName;
  int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    if (errno != ENOENT)
      logError("Read plist error: " + errorText(errno));
    return std::nullopt;
  }
  struct stat info {};
  struct stat folder {};
  std::optional<std::string> refusal;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    refusal = "not a regular file";
  } else if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    refusal = "writable by other users";
  } else if (info.st_uid != 0 && info.st_uid != ::geteuid() &&
             (::stat(plistPath_->c_str(), &folder) != 0 || info.st_uid != folder.st_uid)) {
    refusal = "owned by another user";
  } else if (info.st_size > kMaximumSize) {
    refusal = "too large";
  }
  if (refusal) {
    ::close(fd);
    logError("Not reading " + file.string() + ": " + *refusal + ".");
    return std::nullopt;
  }
  std::string data;
  int error = file_io::readToEnd(fd, data, static_cast<std::size_t>(kMaximumSize));
  ::close(fd);
  if (error != 0) {
    logError("Read plist error: " + errorText(error));
    return std::nullopt;
  }
  auto code = codeFromPropertyList(data);
  if (!code)
    logError("Not reading " + file.string() + ": no session code in it.");
  return code;
}

void RebootOSUtilsPKG::removeSessionPlist() const {
  if (!plistPath_)
    return;
  auto file = *plistPath_ / kFileName;
  if (::unlink(file.c_str()) != 0 && errno != ENOENT)
    logError("Remove plist error: " + errorText(errno));
}

void RebootOSUtilsPKG::createSessionPlist(std::string_view code) const {
  if (!plistPath_) {
    logError("Create plist error: the shared support folder is not available");
    return;
  }
  // The folder may have gone since it was looked up; it is made again private.
  if (::mkdir(plistPath_->c_str(), 0700) != 0 && errno != EEXIST) {
    logError("Create plist error: " + errorText(errno));
    return;
  }
  // A property-list text ends at a zero byte: such a code would be kept cut short.
  auto data = code.find('\0') == std::string_view::npos ? serialise(code) : std::nullopt;
  if (!data) {
    logError("Create plist error: the session code could not be written as a property list");
    return;
  }
  auto file = *plistPath_ / kFileName;
  auto result = file_io::writeAtomically(file, (*plistPath_ / ".session.plist.XXXXXX").string(), *data);
  if (result.outcome != file_io::AtomicWriteResult::Outcome::written) {
    logError("Create plist error: " + errorText(result.error));
    return;
  }
  logInfo("Kept session code " + platform::maskSecret(code) + " for a restart.");
}

}  // namespace orvanta
