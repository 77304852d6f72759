#include "client/control/reboot/unit_files.h"

#include <sys/stat.h>

#include <system_error>

#include "base/file_io.h"

namespace orvanta::unit_files {

namespace {

// `secret`: left at the private mode the file is made with; otherwise readable by everyone, as the service
// manager reads unit files not only as us.
std::optional<std::string> writeFile(const std::filesystem::path& target,
                                     const std::string& bytes,
                                     bool secret) {
  auto result = file_io::writeAtomically(target, (target.parent_path() / ".unit.XXXXXX").string(), bytes,
                                         [secret](const std::filesystem::path& temporary) {
                                           return secret || ::chmod(temporary.c_str(), 0644) == 0;
                                         });
  if (result.outcome == file_io::AtomicWriteResult::Outcome::written)
    return std::nullopt;
  return "could not write " + target.string() + ": " + std::system_category().message(result.error);
}

}  // namespace

std::optional<std::string> write(const LaunchUnit& unit,
                                 const std::string& code,
                                 const std::filesystem::path& folder) {
  auto text = unit.unitFileText();
  auto list = unit.propertyListXml();
  if (!text || !list)
    return "the program's arguments cannot be written into a unit";
  // The program reads one line.
  for (char c : code) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
      return std::string("the session code holds a control character");
  }
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error)
    return "could not make " + folder.string() + ": " + error.message();
  // The code first: a unit must not start without it.
  if (auto failure = writeFile(folder / unit.codeFileName(), code + "\n", true))
    return failure;
  if (auto failure = writeFile(folder / unit.unitName(), *text, false))
    return failure;
  return writeFile(folder / unit.plistName(), *list, false);
}

StepInstall installGlobally(const LaunchUnit& unit,
                            const std::string& code,
                            const std::string& codeOwner,
                            const std::filesystem::path& globalFolder,
                            std::optional<PrivateTemporaryFolder>& temporary) {
  if (codeOwner.empty())
    return {{}, "no account was named to own the session code"};
  temporary = PrivateTemporaryFolder::make();
  if (!temporary)
    return {{}, "could not make a private temporary folder"};
  if (auto failure = write(unit, code, temporary->path()))
    return {{}, failure};
  const auto staged = temporary->path();
  return {{
              {"mkdir", "-p", "--", globalFolder.string()},
              {"install", "-m", "0600", "-o", codeOwner, "--", (staged / unit.codeFileName()).string(),
               (globalFolder / unit.codeFileName()).string()},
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
  auto codeFile = globalFolder / unit.codeFileName();
  auto there = [&error](const std::filesystem::path& file) {
    return std::filesystem::exists(std::filesystem::symlink_status(file, error));
  };
  bool unitThere = there(unitFile);
  std::vector<PrivilegedCommand> commands;
  // The service manager can only disable a unit whose file is still there.
  if (unitThere)
    commands.push_back({"systemctl", "--global", "disable", unit.unitName()});
  if (unitThere || there(listFile) || there(codeFile))
    commands.push_back({"rm", "-f", "--", unitFile.string(), listFile.string(), codeFile.string()});
  return commands;
}

}  // namespace orvanta::unit_files
