// orvanta-update-install <signature>
//
// Run as root through pkexec, with an argument vector, by the updater of a root-owned installation. It reads
// the update archive from standard input and takes nothing else from its caller but the archive's Base64
// signature: the install folder, the file holding the signing key and the running build were fixed when it was
// built. It checks the signature itself, unpacks the archive into a private folder beside the install folder,
// takes every entry over for root without set-id bits, refuses a build that is not newer than its own, and
// then exchanges the install folder for it.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

#include "platform/update/install_helper_paths.h"
#include "platform/update/privileged_install.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: orvanta-update-install <signature> < <archive>\n");
    return 2;
  }
  ::umask(022);
  const platform::update::PrivilegedInstallSetup setup{platform::update::kInstallHelperInstallFolder,
                                                       platform::update::kInstallHelperConfigurationFile,
                                                       platform::update::kInstallHelperRunningBuild};
  const auto result = platform::update::installSignedArchive(setup, STDIN_FILENO, argv[1]);
  if (!result) {
    std::fprintf(stderr, "orvanta-update-install: %s\n", result.error().message.c_str());
    return 1;
  }
  return 0;
}
