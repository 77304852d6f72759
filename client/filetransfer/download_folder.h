#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace orvanta {

// The folder a session's received files go to, and the file-system work on it. Every name inside it is used
// relative to the folder's own descriptor, never followed through a link, and never overwrites anything.
class DownloadFolder final {
 public:
  static constexpr const char* kServerFileNameAttribute = "user.serverFileName";
  static constexpr const char* kSessionIDAttribute = "user.sessionID";

  // The folder at `path`, made 0700 when missing. Nothing (with `error` set to an errno value) when it is a
  // link, not a folder, not the user's own, or writable by group or others.
  static std::optional<DownloadFolder> open(const std::filesystem::path& path, int* error = nullptr);

  // A private folder made fresh under `parent` (the system's temporary folder), for when the shared one
  // cannot be used.
  static std::optional<DownloadFolder> makePrivate(const std::filesystem::path& parent);

  const std::filesystem::path& path() const { return path_; }

  struct Placed {
    std::filesystem::path path;
    std::string name;
  };
  // Moves (or, across file systems, copies) `source` into the folder under the first free candidate of
  // `plainName` (see ReceivedFileName), 0600, with both attributes. On failure the errno value; a file
  // already in place stays there.
  struct PlaceResult {
    std::optional<Placed> placed;
    int error = 0;
  };
  PlaceResult place(const std::filesystem::path& source,
                    const std::string& plainName,
                    const std::string& serverFileName,
                    const std::string& sessionID) const;

  // The first regular file of the user's own, in listing order, whose attributes name this server file and
  // session; entries that cannot be read are passed over.
  std::optional<std::filesystem::path> find(const std::string& serverFileName,
                                            const std::string& sessionID) const;

  // The text of a file's attribute, read without following a link; nothing when it has none.
  static std::optional<std::string> readAttribute(const std::filesystem::path& file, const char* name);

 private:
  explicit DownloadFolder(std::filesystem::path path) : path_(std::move(path)) {}

  std::filesystem::path path_;
};

}  // namespace orvanta
