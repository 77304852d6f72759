#include "platform/update/privileged_install.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/bounded_json.h"
#include "base/file_io.h"
#include "platform/update/archive_extractor.h"
#include "platform/update/archive_signature.h"
#include "platform/update/build_version.h"

namespace platform::update {

namespace {

constexpr std::size_t kMaximumArchiveSize = std::size_t{1} << 30;
constexpr std::size_t kMaximumConfigurationSize = 1 << 20;

orvanta::Error privilegedInstallFailed(std::string error) {
  return {std::move(error)};
}

std::string systemError(int code) {
  return std::system_category().message(code);
}

// Whether a folder or file belongs to this process's user and nobody else may write to it.
bool closedToOthers(const struct stat& info) {
  return info.st_uid == ::geteuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

orvanta::Expected<std::string> readSigningKey(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return orvanta::Error{"the update signing key cannot be read from " + file.string() + ": " +
                          systemError(errno)};
  struct stat info {};
  std::string text;
  const bool trusted = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && closedToOthers(info);
  if (trusted)
    orvanta::file_io::readToEnd(fd, text, kMaximumConfigurationSize);
  ::close(fd);
  if (!trusted)
    return orvanta::Error{file.string() +
                          " may be written by other users; its update signing key is not trusted"};
  const auto json = orvanta::parseBoundedJSON(text);
  const auto key = json.is_object() ? json.find("UpdatePublicEDKey") : json.end();
  if (!json.is_object() || key == json.end() || !key->is_string() ||
      !isValidPublicKey(key->get_ref<const std::string&>()))
    return orvanta::Error{file.string() + " holds no update signing key"};
  return key->get<std::string>();
}

// A private folder beside the install folder, removed with everything in it when this goes.
class WorkFolder final {
 public:
  explicit WorkFolder(std::filesystem::path path) : path_(std::move(path)) {}
  ~WorkFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  WorkFolder(const WorkFolder&) = delete;
  WorkFolder& operator=(const WorkFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace

orvanta::Expected<void> takeOwnershipOfTree(const std::filesystem::path& tree) {
  const uid_t user = ::geteuid();
  const gid_t group = ::getegid();
  std::error_code walkError;
  auto fix = [&](const std::filesystem::path& path) -> orvanta::Expected<void> {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0)
      return orvanta::Error{"cannot read " + path.string() + ": " + systemError(errno)};
    if (!S_ISDIR(info.st_mode) && !S_ISREG(info.st_mode) && !S_ISLNK(info.st_mode))
      return orvanta::Error{path.string() + " is not a file, folder or link"};
    if ((info.st_uid != user || info.st_gid != group) && ::lchown(path.c_str(), user, group) != 0)
      return orvanta::Error{"cannot change the owner of " + path.string() + ": " + systemError(errno)};
    // A change of owner clears the set-id bits of a file already; the mode is set in every case so that no
    // set-id, sticky or group/other write bit survives.
    if (!S_ISLNK(info.st_mode) && ::chmod(path.c_str(), info.st_mode & 0755) != 0)
      return orvanta::Error{"cannot change the permissions of " + path.string() + ": " + systemError(errno)};
    return {};
  };
  if (auto fixed = fix(tree); !fixed)
    return fixed;
  for (std::filesystem::recursive_directory_iterator it(tree, walkError), end; !walkError && it != end;
       it.increment(walkError)) {
    if (auto fixed = fix(it->path()); !fixed)
      return fixed;
  }
  if (walkError)
    return orvanta::Error{"cannot walk the update: " + walkError.message()};
  return {};
}

orvanta::Expected<void> installSignedArchive(const PrivilegedInstallSetup& setup,
                                             int archiveFd,
                                             std::string_view signatureBase64) {
  const auto& installFolder = setup.installFolder;
  if (!installFolder.is_absolute() || installFolder == installFolder.root_path() ||
      installFolder.filename().empty())
    return privilegedInstallFailed("the install folder is not an absolute folder path");
  const auto key = readSigningKey(setup.configurationFile);
  if (!key)
    return key.error();

  // Whoever may change the folder above could swap what is installed under our feet.
  const auto parent = installFolder.parent_path();
  struct stat info {};
  if (::lstat(parent.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || !closedToOthers(info))
    return privilegedInstallFailed("the folder above the install folder may be changed by other users");
  if (::lstat(installFolder.c_str(), &info) == 0 && (!S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()))
    return privilegedInstallFailed("the install folder is not a folder of this user");

  std::string pattern = (parent / ("." + installFolder.filename().string() + ".update-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr)
    return privilegedInstallFailed("cannot make a folder beside the install folder: " + systemError(errno));
  const WorkFolder work{std::filesystem::path(pattern)};

  // The archive is checked in our own copy: what the caller's files hold later no longer matters.
  std::string archive;
  if (const int code = orvanta::file_io::readToEnd(archiveFd, archive, kMaximumArchiveSize); code != 0)
    return privilegedInstallFailed("cannot read the update: " + systemError(code));
  if (archive.size() >= kMaximumArchiveSize)
    return privilegedInstallFailed("the update is too large");
  if (!verifyArchiveSignature(archive, signatureBase64, *key))
    return privilegedInstallFailed("the update's signature does not match");
  const auto archivePath = work.path() / "update.archive";
  const int fd = ::open(archivePath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  const bool written = fd >= 0 && orvanta::file_io::writeAll(fd, archive);
  if (fd >= 0)
    ::close(fd);
  if (!written)
    return privilegedInstallFailed("cannot write the update beside the install folder");
  archive = std::string();

  const auto tree = work.path() / "tree";
  const auto extraction = extractArchive(archivePath, tree);
  if (!extraction)
    return privilegedInstallFailed("the update could not be unpacked: " + extraction.error().message);
  if (auto owned = takeOwnershipOfTree(tree); !owned)
    return owned;
  // The unpacking kept the new tree private; installed programs are for every user to run.
  ::chmod(tree.c_str(), 0755);
  if (auto refusal = refuseNotNewerBuild(tree, setup.runningBuildVersion))
    return privilegedInstallFailed(*refusal);

  if (::lstat(installFolder.c_str(), &info) != 0) {
    if (::rename(tree.c_str(), installFolder.c_str()) != 0)
      return privilegedInstallFailed("cannot move the update into place: " + systemError(errno));
    return {};
  }
  if (::renameat2(AT_FDCWD, tree.c_str(), AT_FDCWD, installFolder.c_str(), RENAME_EXCHANGE) != 0)
    return privilegedInstallFailed("cannot exchange the install folder: " + systemError(errno));
  // `tree` now names the old installation, which goes with the work folder.
  return {};
}

}  // namespace platform::update
