#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "base/expected.h"
#include "platform/update/install_swap.h"

namespace platform::update {

// What the install helper trusts, all fixed when it was built: nothing of it comes from its caller.
struct PrivilegedInstallSetup {
  // The folder the update replaces. Its parent must belong to this process's user and be closed to others.
  std::filesystem::path installFolder;
  // The system settings file holding the signing key ("UpdatePublicEDKey"); it must belong to this process's
  // user and be closed to writes of others.
  std::filesystem::path configurationFile;
  // The build installed now (the helper's own): only a newer one is installed.
  std::string runningBuildVersion;
};

// Installs an update archive as the install helper does, trusting nothing its caller prepared: the archive is
// read from `archiveFd` into a private folder beside the install folder, its Ed25519 signature is checked
// against the system key, it is unpacked there, every entry is given to this process's user and loses its
// set-user-id, set-group-id and sticky bits and group/other write permission, its own build version must be
// newer than the running one, and only then is the install folder exchanged for it in one rename. Nothing
// outside the install folder changes; on any failure the install folder stays as it was.
orvanta::Expected<void> installSignedArchive(const PrivilegedInstallSetup& setup,
                                             int archiveFd,
                                             std::string_view signatureBase64);

// Gives every entry of `tree` (links included, without following them) to this process's user and group and
// clears set-id and sticky bits and group/other write on everything but links. False when an entry cannot be
// changed, or is neither a folder, a regular file nor a link.
orvanta::Expected<void> takeOwnershipOfTree(const std::filesystem::path& tree);

}  // namespace platform::update
