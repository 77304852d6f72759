#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orvanta {

// One translation table: a UTF-8 text of rows separated by CR LF and cells separated by TAB, without quoting.
// Row 0 is a header, row 1 holds the language codes of the text columns (after the key column), and every row
// after that is a key followed by its texts. Read once at construction.
struct TSVResource {
  // Reads "<name>.<type>" from the folder of the program's translation tables.
  TSVResource(std::string resourceFileName, std::string resourceFileType);
  // Reads "<name>.<type>" from `directory`; no folder means no table.
  TSVResource(std::string resourceFileName,
              std::string resourceFileType,
              const std::optional<std::filesystem::path>& directory);

  std::string resourceFileName;
  std::string resourceFileType;
  // Every row of the file, header rows included; empty when the file is missing, unreadable or not UTF-8.
  std::vector<std::vector<std::string>> data;
  // Row 1 without its key cell; empty when there are fewer than two rows.
  std::vector<std::string> supportedLanguages;
};

// The folder that holds the program's translation tables: the folder named by the environment variable
// ORVANTA_I18N_DIR when it is set, else the first "share/orvanta/i18n" found in the program's own folder or
// one of its parents (the installed layout and the build tree both put the tables there). Nothing when there
// is none.
std::optional<std::filesystem::path> translationTablesDirectory();

}  // namespace orvanta
