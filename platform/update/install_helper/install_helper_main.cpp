// orvanta-update-install <staged folder> <install folder>
//
// Run as root through pkexec, with an argument vector: swaps the install folder for a copy of the staged
// update. Both paths must be absolute; nothing else is read from the caller.
#include <cstdio>
#include <filesystem>

#include "platform/update/install_swap.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: orvanta-update-install <staged folder> <install folder>\n");
    return 2;
  }
  const auto result = platform::update::swapInstallFolder(argv[1], argv[2]);
  if (!result.ok) {
    std::fprintf(stderr, "orvanta-update-install: %s\n", result.error.c_str());
    return 1;
  }
  return 0;
}
