#include "platform/update/install_swap.h"

#include <fcntl.h>
#include <spawn.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <system_error>

extern char** environ;

namespace platform::update {

namespace {

orvanta::Error failed(std::string error) {
  return {std::move(error)};
}

}  // namespace

orvanta::Expected<void> swapInstallFolder(const std::filesystem::path& staged,
                                          const std::filesystem::path& installFolder) {
  if (!staged.is_absolute() || !installFolder.is_absolute() || installFolder == installFolder.root_path())
    return failed("the update and install folders must be absolute paths");
  std::error_code error;
  if (!std::filesystem::is_directory(std::filesystem::symlink_status(staged, error)))
    return failed("the staged update is missing");
  const auto parent = installFolder.parent_path();
  std::string pattern = (parent / ("." + installFolder.filename().string() + ".update-XXXXXX")).string();
  if (::mkdtemp(pattern.data()) == nullptr)
    return failed("cannot make a folder beside the install folder: " + std::system_category().message(errno));
  const std::filesystem::path copy = pattern;
  std::filesystem::copy(
      staged, copy, std::filesystem::copy_options::recursive | std::filesystem::copy_options::copy_symlinks,
      error);
  if (error) {
    std::filesystem::remove_all(copy, error);
    return failed("cannot copy the update beside the install folder");
  }
  ::chmod(copy.c_str(), 0755);
  if (!std::filesystem::exists(std::filesystem::symlink_status(installFolder, error))) {
    if (::rename(copy.c_str(), installFolder.c_str()) != 0) {
      const int code = errno;
      std::filesystem::remove_all(copy, error);
      return failed("cannot move the update into place: " + std::system_category().message(code));
    }
    return {};
  }
  if (::renameat2(AT_FDCWD, copy.c_str(), AT_FDCWD, installFolder.c_str(), RENAME_EXCHANGE) != 0) {
    const int code = errno;
    std::filesystem::remove_all(copy, error);
    return failed("cannot exchange the install folder: " + std::system_category().message(code));
  }
  // `copy` now names the old installation.
  std::filesystem::remove_all(copy, error);
  return {};
}

bool canReplaceInstallFolder(const std::filesystem::path& installFolder) {
  struct stat info {};
  const auto parent = installFolder.parent_path();
  if (::access(parent.c_str(), W_OK) != 0)
    return false;
  if (::lstat(installFolder.c_str(), &info) == 0 && info.st_uid != ::geteuid())
    return false;
  return true;
}

std::vector<std::string> privilegedInstallArguments(const std::filesystem::path& installHelper,
                                                    std::string_view signatureBase64) {
  return {"pkexec", installHelper.string(), std::string(signatureBase64)};
}

bool runAndWait(const std::vector<std::string>& arguments, int standardInput) {
  if (arguments.empty())
    return false;
  std::vector<char*> argv;
  for (const auto& argument : arguments)
    argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (standardInput >= 0)
    posix_spawn_file_actions_adddup2(&actions, standardInput, STDIN_FILENO);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0)
    return false;
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace platform::update
