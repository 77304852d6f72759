// Every text key the program names must have an English text in the translation tables: a key without one
// shows as "NT-[key]-" in the running program, while view tests (which read "T:" + key) never notice. This
// test reads the keys from the sources themselves: each `qsTrId("...")` of the QML and each key the C++ hands
// to a lookup (`localized`, `localize`, `translated`, `qtTrId`), given as a literal or as a named constant of
// the same file or its header. Keys chosen at run time are not seen here; the program's own runs log them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "client/framework/text/internationalization_utility.h"
#include "client/framework/text/tsv_resource.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;

const fs::path kSourceDir = ORVANTA_SOURCE_DIR;
const fs::path kTablesDir = kSourceDir / "resources" / "i18n";

std::string readFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Tests and their fixtures name keys of their own ("T:" texts, missing keys on purpose).
bool isProductSource(const fs::path& file) {
  const std::string path = file.generic_string();
  if (path.find("/quick_tests/") != std::string::npos || path.find("/fixtures/") != std::string::npos ||
      path.find("/test_harness/") != std::string::npos)
    return false;
  const std::string name = file.filename().string();
  if (name.size() > 9 && name.compare(name.size() - 9, 9, "_test.cpp") == 0)
    return false;
  const std::string ext = file.extension().string();
  return ext == ".qml" || ext == ".cpp" || ext == ".h";
}

struct KeyUse {
  std::string key;
  std::string file;
};

// The keys one source file names.
std::vector<KeyUse> keysOf(const fs::path& file, const std::string& text) {
  static const std::regex qml(R"re(qsTrId\(\s*"((?:[^"\\]|\\.)*)")re");
  static const std::regex cppLiteral(
      R"re(\b(?:localized|localize|translated|qtTrId|QT_TRID_NOOP)\(\s*"((?:[^"\\]|\\.)*)")re");
  static const std::regex cppConstant(
      R"re(\b(?:localized|localize|translated|qtTrId)\(\s*(k[A-Z]\w*)\s*\))re");
  std::vector<KeyUse> uses;
  const std::string relative = fs::relative(file, kSourceDir).generic_string();
  auto collect = [&](const std::regex& pattern) {
    for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
      uses.push_back({(*it)[1].str(), relative});
  };
  if (file.extension() == ".qml") {
    collect(qml);
    return uses;
  }
  collect(cppLiteral);
  // A named constant is defined in the file itself or in its header.
  fs::path header = file;
  header.replace_extension(".h");
  const std::string declarations = file.extension() == ".cpp" && fs::exists(header) ? readFile(header) : "";
  for (std::sregex_iterator it(text.begin(), text.end(), cppConstant), end; it != end; ++it) {
    const std::string name = (*it)[1].str();
    const std::regex definition("\\b" + name + R"re(\s*=\s*"((?:[^"\\]|\\.)*)")re");
    std::smatch found;
    if (std::regex_search(text, found, definition) || std::regex_search(declarations, found, definition))
      uses.push_back({found[1].str(), relative});
    else
      uses.push_back({"<the value of " + name + ", not found in this file or its header>", relative});
  }
  return uses;
}

std::vector<KeyUse> keysOfTheProduct() {
  std::vector<KeyUse> uses;
  for (const char* root : {"client", "agent", "platform", "recorder"}) {
    for (const auto& entry : fs::recursive_directory_iterator(kSourceDir / root)) {
      if (!entry.is_regular_file() || !isProductSource(entry.path()))
        continue;
      const std::string text = readFile(entry.path());
      // Most files name no key: skip the patterns for them.
      if (text.find("TrId") == std::string::npos && text.find("locali") == std::string::npos &&
          text.find("translated(") == std::string::npos && text.find("TRID") == std::string::npos)
        continue;
      for (auto& use : keysOf(entry.path(), text))
        uses.push_back(std::move(use));
    }
  }
  return uses;
}

TEST(TranslationKeysTest, EveryKeyTheViewsAndTheCodeNameHasAnEnglishText) {
  InternationalizationUtility tables(InternationalizationUtility::defaultResourceNames(), "tsv", kTablesDir);
  tables.loadTranslations("en");

  const auto uses = keysOfTheProduct();
  // The sources name keys in all the usual places; finding none means the scan itself broke.
  ASSERT_GT(uses.size(), 100u);
  std::map<std::string, std::set<std::string>> missing;
  for (const auto& use : uses) {
    if (tables.translation(use.key).rfind("NT-[", 0) == 0)
      missing[use.key].insert(use.file);
  }
  for (const auto& [key, files] : missing) {
    std::string where;
    for (const auto& file : files)
      where += " " + file;
    ADD_FAILURE() << "no text for \"" << key << "\", named in" << where;
  }
}

// Each table is parsed as the program parses it: rows by CR LF, cells by TAB. A row with a cell too few or
// too many, or a key given twice, silently shows another text than the one written.
TEST(TranslationKeysTest, EveryTableRowHasOneTextPerLanguageAndEveryKeyIsWrittenOnce) {
  std::map<std::string, std::string> firstTable;
  for (const auto& name : InternationalizationUtility::defaultResourceNames()) {
    SCOPED_TRACE(name);
    TSVResource table(name, "tsv", kTablesDir);
    ASSERT_GE(table.data.size(), 2u) << "the table is missing, unreadable or not UTF-8";
    const std::size_t cells = table.data[1].size();
    ASSERT_EQ(table.supportedLanguages, std::vector<std::string>{"en"});
    for (std::size_t row = 2; row < table.data.size(); ++row) {
      const auto& cellsOfRow = table.data[row];
      // The file ends with CR LF: its last row is empty.
      if (row + 1 == table.data.size() && cellsOfRow.size() == 1 && cellsOfRow[0].empty())
        continue;
      EXPECT_EQ(cellsOfRow.size(), cells) << "row " << row + 1 << " (" << cellsOfRow[0] << ")";
      EXPECT_FALSE(cellsOfRow[0].empty()) << "row " << row + 1 << " has no key";
      if (cellsOfRow.size() > 1) {
        EXPECT_FALSE(cellsOfRow[1].empty()) << "\"" << cellsOfRow[0] << "\" has an empty text";
      }
      const auto [earlier, added] = firstTable.emplace(cellsOfRow[0], name);
      EXPECT_TRUE(added) << "\"" << cellsOfRow[0] << "\" is written again after " << earlier->second;
    }
  }
}

}  // namespace
}  // namespace orvanta
