#include "platform/update/archive_extractor.h"

#include <archive.h>
#include <archive_entry.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string_view>
#include <system_error>
#include <vector>

namespace platform::update {

namespace {

using ReadArchive = std::unique_ptr<archive, decltype(&archive_read_free)>;
using WriteArchive = std::unique_ptr<archive, decltype(&archive_write_free)>;

// Whether a relative name stays inside its root: no absolute name, no part that climbs above the root.
bool staysInside(std::string_view name, bool allowClimbingWithin) {
  if (name.empty() || name.front() == '/')
    return false;
  int depth = 0;
  std::size_t start = 0;
  while (start <= name.size()) {
    auto end = name.find('/', start);
    if (end == std::string_view::npos)
      end = name.size();
    const auto part = name.substr(start, end - start);
    if (part == "..") {
      if (!allowClimbingWithin)
        return false;
      if (--depth < 0)
        return false;
    } else if (!part.empty() && part != ".") {
      ++depth;
    }
    start = end + 1;
  }
  return true;
}

// The name of a link's target as seen from the archive root.
std::string linkTargetFromRoot(std::string_view entryName, std::string_view target) {
  const auto slash = entryName.rfind('/');
  const std::string folder =
      slash == std::string_view::npos ? "" : std::string(entryName.substr(0, slash + 1));
  return folder + std::string(target);
}

// libarchive's text for the last error; it has none after some failures of a damaged archive.
std::string errorText(archive* from) {
  const char* text = archive_error_string(from);
  return text != nullptr && *text != '\0' ? text : "unknown error";
}

// The most links followed for one path, as the kernel allows.
constexpr int kMaxLinkHops = 40;

// Follows `target` from the folder `at` (its parts below the root) through the links the tree holds, leaving
// in `at` where it ends. False when any step climbs above the root: a link that passes outside on its way
// may end up inside this folder by the folder's own name, but not once the tree is copied elsewhere.
bool followsInside(const std::filesystem::path& root,
                   std::vector<std::filesystem::path>& at,
                   const std::filesystem::path& target,
                   int& hops) {
  if (target.is_absolute())
    return false;
  for (const auto& part : target) {
    if (part.empty() || part == ".")
      continue;
    if (part == "..") {
      if (at.empty())
        return false;
      at.pop_back();
      continue;
    }
    auto real = root;
    for (const auto& folder : at)
      real /= folder;
    real /= part;
    std::error_code error;
    if (std::filesystem::is_symlink(std::filesystem::symlink_status(real, error))) {
      const auto next = std::filesystem::read_symlink(real, error);
      if (error || ++hops > kMaxLinkHops || !followsInside(root, at, next, hops))
        return false;
      continue;
    }
    at.push_back(part);
  }
  return true;
}

// The first link of the extracted tree that leads (or passes) outside it, through the other links of the
// tree; none when every link stays inside. Each entry was checked as text when it came, but links can only
// be judged together: "x -> ." with "l -> x/.." climbs out through `x`, and a hard link to a link moves it.
std::optional<std::string> linkLeadingOutside(const std::filesystem::path& root) {
  std::error_code error;
  std::filesystem::recursive_directory_iterator it(root, error), end;
  for (; !error && it != end; it.increment(error)) {
    if (!it->is_symlink(error))
      continue;
    const auto name = it->path().lexically_relative(root);
    std::vector<std::filesystem::path> at;
    for (const auto& part : name.parent_path())
      at.push_back(part);
    int hops = 0;
    const auto target = std::filesystem::read_symlink(it->path(), error);
    if (error || !followsInside(root, at, target, hops))
      return name.string();
  }
  if (error)
    return std::string("(the extracted tree cannot be read)");
  return std::nullopt;
}

orvanta::Error failure(const std::filesystem::path& destination, std::string error) {
  std::error_code ignored;
  std::filesystem::remove_all(destination, ignored);
  return {std::move(error)};
}

}  // namespace

orvanta::Expected<void> extractArchive(const std::filesystem::path& archivePath,
                                       const std::filesystem::path& requestedDestination,
                                       const std::function<void(double)>& progress) {
  std::error_code error;
  // Links are refused anywhere on the way to an entry: resolve those above the destination first.
  const auto destination = std::filesystem::weakly_canonical(requestedDestination, error);
  if (error)
    return orvanta::Error{"the extraction folder cannot be resolved"};
  const auto archiveSize = std::filesystem::file_size(archivePath, error);
  if (error)
    return orvanta::Error{"the archive cannot be read"};
  if (!std::filesystem::create_directory(destination, error) || error)
    return orvanta::Error{"the extraction folder cannot be made"};
  ::chmod(destination.c_str(), 0700);

  ReadArchive reader(archive_read_new(), archive_read_free);
  archive_read_support_format_all(reader.get());
  archive_read_support_filter_all(reader.get());
  if (archive_read_open_filename(reader.get(), archivePath.c_str(), 64 * 1024) != ARCHIVE_OK)
    return failure(destination, "the archive cannot be opened: " + errorText(reader.get()));

  WriteArchive writer(archive_write_disk_new(), archive_write_free);
  archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_SECURE_SYMLINKS |
                                                   ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_PERM |
                                                   ARCHIVE_EXTRACT_TIME | ARCHIVE_EXTRACT_UNLINK);
  archive_write_disk_set_standard_lookup(writer.get());

  archive_entry* entry = nullptr;
  for (;;) {
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF)
      break;
    if (status != ARCHIVE_OK && status != ARCHIVE_WARN)
      return failure(destination, "the archive is damaged: " + errorText(reader.get()));
    const char* rawName = archive_entry_pathname(entry);
    const std::string name = rawName != nullptr ? rawName : "";
    if (!staysInside(name, false))
      return failure(destination, "the archive entry \"" + name + "\" leads outside the update");
    const auto type = archive_entry_filetype(entry);
    if (const char* hardlink = archive_entry_hardlink(entry)) {
      if (!staysInside(hardlink, false))
        return failure(destination, "the archive link \"" + name + "\" leads outside the update");
      archive_entry_set_hardlink(entry, (destination / hardlink).c_str());
    } else if (type == AE_IFLNK) {
      const char* target = archive_entry_symlink(entry);
      if (target == nullptr || !staysInside(linkTargetFromRoot(name, target), true))
        return failure(destination, "the archive link \"" + name + "\" leads outside the update");
    } else if (type != AE_IFREG && type != AE_IFDIR) {
      return failure(destination, "the archive entry \"" + name + "\" is not a file, folder or link");
    }
    archive_entry_set_pathname(entry, (destination / name).c_str());
    archive_entry_set_perm(entry, archive_entry_perm(entry) & 0755);
    archive_entry_set_uid(entry, ::geteuid());
    archive_entry_set_gid(entry, ::getegid());
    if (archive_write_header(writer.get(), entry) != ARCHIVE_OK)
      return failure(destination,
                     "the archive entry \"" + name + "\" cannot be written: " + errorText(writer.get()));
    if (archive_entry_size(entry) > 0) {
      const void* block = nullptr;
      size_t size = 0;
      la_int64_t offset = 0;
      int read;
      while ((read = archive_read_data_block(reader.get(), &block, &size, &offset)) == ARCHIVE_OK) {
        if (archive_write_data_block(writer.get(), block, size, offset) != ARCHIVE_OK)
          return failure(destination,
                         "the archive entry \"" + name + "\" cannot be written: " + errorText(writer.get()));
      }
      if (read != ARCHIVE_EOF)
        return failure(destination, "the archive is damaged: " + errorText(reader.get()));
    }
    if (archive_write_finish_entry(writer.get()) != ARCHIVE_OK)
      return failure(destination,
                     "the archive entry \"" + name + "\" cannot be written: " + errorText(writer.get()));
    if (progress && archiveSize > 0) {
      const double read = static_cast<double>(archive_filter_bytes(reader.get(), -1));
      progress(std::min(1.0, read / static_cast<double>(archiveSize)));
    }
  }
  if (archive_write_close(writer.get()) != ARCHIVE_OK)
    return failure(destination, "the update cannot be written: " + errorText(writer.get()));
  if (const auto link = linkLeadingOutside(destination))
    return failure(destination, "the archive link \"" + *link + "\" leads outside the update");
  if (progress)
    progress(1.0);
  return {};
}

}  // namespace platform::update
