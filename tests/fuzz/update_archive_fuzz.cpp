// An update archive's bytes (any format libarchive reads), extracted as an update is: a damaged archive
// fails cleanly and leaves no destination; a taken one leaves nothing outside its folder, no set-id bit or
// write permission for others, and no link that the system resolves to a place outside the folder.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/update/archive_extractor.h"
#include "tests/fuzz/fuzz_support.h"

namespace fs = std::filesystem;

namespace {

bool inside(const fs::path& path, const fs::path& root) {
  const auto relative = path.lexically_relative(root);
  return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orvanta::fuzz::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A scratch folder with only the archive in it: after extraction it may hold only the archive and `out`.
  const fs::path scratch = orvanta::fuzz::privateFolder() / "update";
  std::error_code error;
  fs::remove_all(scratch, error);
  fs::create_directories(scratch);
  const fs::path archive = scratch / "update.tar";
  orvanta::fuzz::writeFile(archive, orvanta::fuzz::text(data, size));
  const fs::path out = scratch / "out";

  const auto result = platform::update::extractArchive(archive, out);
  for (const auto& entry : fs::directory_iterator(scratch))
    orvanta::fuzz::check(entry.path() == archive || (result && entry.path() == out),
                         "extraction wrote beside its folder");
  if (!result) {
    orvanta::fuzz::check(!result.error().message.empty(), "a refusal says why");
    orvanta::fuzz::check(!fs::exists(out), "a refused archive leaves no folder");
    return 0;
  }
  const fs::path root = fs::canonical(out);
  for (fs::recursive_directory_iterator it(out, error), end; !error && it != end; it.increment(error)) {
    const auto status = fs::symlink_status(it->path());
    if (fs::is_symlink(status)) {
      // The system's own reading of the link, where its target exists.
      const auto target = fs::canonical(it->path(), error);
      if (!error)
        orvanta::fuzz::check(target == root || inside(target, root), "a link leads outside the update");
      error.clear();
      continue;
    }
    const auto perms = status.permissions();
    orvanta::fuzz::check((perms & (fs::perms::set_uid | fs::perms::set_gid)) == fs::perms::none,
                         "a set-id bit survived");
    orvanta::fuzz::check((perms & (fs::perms::group_write | fs::perms::others_write)) == fs::perms::none,
                         "others may write an extracted entry");
  }
  return 0;
}
