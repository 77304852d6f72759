// The removal program, run through pkexec by the agent's uninstaller. It takes no arguments; what it removes
// follows from where it is installed, never from its caller (environment, arguments):
// - installed by the package manager (its own path listed in the package's file list): the package is removed
//   by the package manager, with its scripts;
// - installed by `cmake --install` into <prefix>: exactly the files the installation listed in
//   <prefix>/share/orvanta/installed-files, and the product's folders left empty.
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "agent/remover/tarsel_package_name.h"
#include "agent/remover/tarsel_removal.h"

int main(int argc, char**) {
  if (argc > 1) {
    std::fprintf(stderr, "This program takes no arguments.\n");
    return 2;
  }
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) {
    std::fprintf(stderr, "Cannot tell where this program is installed: %s\n", error.message().c_str());
    return 1;
  }
  if (auto root = tarsel::packageRootOf(self, tarsel::kPackageName)) {
    auto command = tarsel::packageRemovalCommand(*root, tarsel::kPackageName);
    std::vector<char*> argv;
    for (auto& argument : command)
      argv.push_back(argument.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    std::perror("Starting the package manager failed");
    return 1;
  }
  const auto prefix = tarsel::installPrefixOf(self);
  if (!prefix) {
    std::fprintf(stderr, "This program is not installed as <prefix>/libexec/orvanta/%s\n",
                 self.filename().c_str());
    return 1;
  }
  std::string reason;
  const auto entries = tarsel::readInstalledFiles(*prefix, &reason);
  if (!entries) {
    std::fprintf(stderr, "Reading the list of installed files failed: %s\n", reason.c_str());
    return 1;
  }
  if (!tarsel::removeInstalledFiles(*prefix, *entries, &reason)) {
    std::fprintf(stderr, "Removing the installed files failed: %s\n", reason.c_str());
    return 1;
  }
  return 0;
}
