#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orvanta {

// Keeps the running session's code in "session.plist" (an XML property list {"code": <text>}) in the shared
// support folder, so that a client started after a restart can join the same session again.
//
// The file is written to a new file (exclusive, 0600) and renamed over the old one; it is read only when it
// is a regular file (no link), not writable by group or others, and owned by root, by this process's user or
// by the owner of the folder it is in (the user whose session wrote it, when a root run reads it). Every
// failure is logged under "RebootOSUtilsPKG" and swallowed; the code itself is never logged whole.
//
// Threads: the calls run on the caller's thread; concurrent calls are safe for the file (rename is atomic).
class RebootOSUtilsPKG final {
 public:
  static constexpr std::string_view kFileName = "session.plist";

  // Over the shared support folder (PathUtilities::sharedSubdirectory("OrvantaSupport")), looked up on first
  // use; without one, nothing is read or written.
  static RebootOSUtilsPKG& shared();

  // Over a folder of the caller's; none gives the instance that can neither read nor write.
  explicit RebootOSUtilsPKG(std::optional<std::filesystem::path> plistPath);

  // The folder that holds the file.
  const std::optional<std::filesystem::path>& plistPath() const { return plistPath_; }

  // The text under "code"; nothing when the file is missing, refused, not a property list, or holds no text
  // there.
  std::optional<std::string> readSessionCode() const;
  // Unlinks the file; no file is not an error.
  void removeSessionPlist() const;
  void createSessionPlist(std::string_view code) const;

  // The text under "code" of an XML property list holding a dictionary.
  static std::optional<std::string> codeFromPropertyList(std::string_view data);

 private:
  std::optional<std::filesystem::path> plistPath_;
};

}  // namespace orvanta
