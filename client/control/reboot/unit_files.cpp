#include "client/control/reboot/unit_files.h"

#include <sys/stat.h>

#include <system_error>

#include "base/file_io.h"

namespace orvanta::unit_files {

namespace {

std::optional<std::string> writeFile(const std::filesystem::path& target, const std::string& bytes) {
  auto result = file_io::writeAtomically(target, (target.parent_path() / ".unit.XXXXXX").string(), bytes,
                                         [](const std::filesystem::path& temporary) {
                                           // Unit files are read by the service manager, not only by us.
                                           return ::chmod(temporary.c_str(), 0644) == 0;
                                         });
  if (result.outcome == file_io::AtomicWriteResult::Outcome::written)
    return std::nullopt;
  return "could not write " + target.string() + ": " + std::system_category().message(result.error);
}

}  // namespace

std::optional<std::string> write(const LaunchUnit& unit, const std::filesystem::path& folder) {
  auto text = unit.unitFileText();
  auto list = unit.propertyListXml();
  if (!text || !list)
    return "the program's arguments cannot be written into a unit";
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error)
    return "could not make " + folder.string() + ": " + error.message();
  if (auto failure = writeFile(folder / unit.unitName(), *text))
    return failure;
  return writeFile(folder / unit.plistName(), *list);
}

StepInstall installGlobally(const LaunchUnit& unit,
                            const std::filesystem::path& globalFolder,
                            std::optional<PrivateTemporaryFolder>& temporary) {
  temporary = PrivateTemporaryFolder::make();
  if (!temporary)
    return {{}, "could not make a private temporary folder"};
  if (auto failure = write(unit, temporary->path()))
    return {{}, failure};
  const auto staged = temporary->path();
  return {{
              {"mkdir", "-p", "--", globalFolder.string()},
              {"install", "-m", "0644", "--", (staged / unit.unitName()).string(),
               (globalFolder / unit.unitName()).string()},
              {"install", "-m", "0644", "--", (staged / unit.plistName()).string(),
               (globalFolder / unit.plistName()).string()},
              {"systemctl", "--global", "enable", unit.unitName()},
          },
          std::nullopt};
}

std::vector<PrivilegedCommand> uninstallGlobally(const LaunchUnit& unit,
                                                 const std::filesystem::path& globalFolder) {
  std::error_code error;
  auto unitFile = globalFolder / unit.unitName();
  auto listFile = globalFolder / unit.plistName();
  bool unitThere = std::filesystem::exists(std::filesystem::symlink_status(unitFile, error));
  bool listThere = std::filesystem::exists(std::filesystem::symlink_status(listFile, error));
  std::vector<PrivilegedCommand> commands;
  // The service manager can only disable a unit whose file is still there.
  if (unitThere)
    commands.push_back({"systemctl", "--global", "disable", unit.unitName()});
  if (unitThere || listThere)
    commands.push_back({"rm", "-f", "--", unitFile.string(), listFile.string()});
  return commands;
}

}  // namespace orvanta::unit_files
