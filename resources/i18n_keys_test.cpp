// Every text key the program names must have an English text in the translation tables: a key without one
// shows as "NT-[key]-" in the running program, while view tests (which read "T:" + key) never notice. This
// test reads the keys from the sources themselves: each `qsTrId("...")` of the QML and each key the C++ hands
// to a lookup (`localized`, `localize`, `translated`, `qtTrId`), given as a literal or as a named constant of
// the same file or its header. A key chosen at run time (a value handed to `qsTrId`) is followed to the tables
// of values it comes from; a new one that this test cannot follow fails it until its values are named here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "agent/ui/panes/security_form.h"
#include "client/framework/text/internationalization_utility.h"
#include "client/framework/text/tsv_resource.h"
#include "client/ui/foundation/tab_button_geometry.h"
#include "client/ui/shell/shell_commands.h"
#include "client/update/removal_dialog_rules.h"
#include "client/update/update_view_rules.h"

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

// ---- keys chosen at run time --------------------------------------------------------------------------------

// A `qsTrId` of the QML whose argument is not a literal: the file, and the argument as written.
struct RunTimeKeyUse {
  std::string file;
  std::string argument;
  friend bool operator<(const RunTimeKeyUse& a, const RunTimeKeyUse& b) {
    return std::tie(a.file, a.argument) < std::tie(b.file, b.argument);
  }
};

std::vector<RunTimeKeyUse> runTimeKeyUses() {
  static const std::regex call(R"re(qsTrId\(\s*([^"\s)][^)]*?)\s*\))re");
  std::vector<RunTimeKeyUse> uses;
  for (const char* root : {"client", "agent", "platform", "recorder"}) {
    for (const auto& entry : fs::recursive_directory_iterator(kSourceDir / root)) {
      if (!entry.is_regular_file() || entry.path().extension() != ".qml" || !isProductSource(entry.path()))
        continue;
      const std::string text = readFile(entry.path());
      for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it)
        uses.push_back({fs::relative(entry.path(), kSourceDir).generic_string(), (*it)[1].str()});
    }
  }
  return uses;
}

// Every literal the QML gives a property of this name where the view is used (a line `textKey: "..."`); the
// property's own declaration (`property string textKey: ""`) is no use of the view.
std::vector<std::string> literalsGivenToProperty(const std::string& property) {
  const std::regex given("^\\s*" + property + R"re(\s*:\s*"((?:[^"\\]|\\.)*)")re");
  std::vector<std::string> values;
  for (const auto& entry : fs::recursive_directory_iterator(kSourceDir / "client")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".qml" || !isProductSource(entry.path()))
      continue;
    std::istringstream lines(readFile(entry.path()));
    for (std::string line; std::getline(lines, line);) {
      std::smatch found;
      if (line.find(property) != std::string::npos && std::regex_search(line, found, given))
        values.push_back(found[1].str());
    }
  }
  return values;
}

std::vector<std::string> securityMethods() {
  return {std::string(tarsel::SecurityForm::kNone), std::string(tarsel::SecurityForm::kPassword)};
}

std::vector<std::string> tabButtonValueKeys() {
  std::vector<std::string> keys;
  for (auto orientation : {TabButtonOrientation::kUp, TabButtonOrientation::kDown})
    keys.emplace_back(TabButtonGeometry(orientation, {100, 30}, 1).accessibleValueKey());
  return keys;
}

std::vector<std::string> updateButtonKeys() {
  std::vector<std::string> keys;
  for (auto state :
       {AppUpdaterState::updateAvailable, AppUpdaterState::downloading, AppUpdaterState::extracting,
        AppUpdaterState::readyToInstall, AppUpdaterState::error, AppUpdaterState::updateNotFound}) {
    for (const auto& button : updateViewLayout(state).buttons)
      keys.emplace_back(button.key);
  }
  return keys;
}

std::vector<std::string> removalButtonKeys(bool hints) {
  std::vector<std::string> keys;
  for (const auto& button : removalDialogButtons())
    keys.emplace_back(hints ? button.hintKey : button.key);
  return keys;
}

// Where the values of each key chosen at run time come from: the value tables of the view models that hand
// them to the views, or the literals the views' users give.
const std::map<RunTimeKeyUse, std::function<std::vector<std::string>()>>& runTimeKeySources() {
  static const std::map<RunTimeKeyUse, std::function<std::vector<std::string>()>> sources = {
      {{"agent/ui/panes/SecurityPane.qml", "root.method"}, securityMethods},
      {{"agent/ui/panes/SecurityPane.qml", "choice.modelData"}, securityMethods},
      {{"client/ui/foundation/qt/TabButton.qml", "root.geometry.valueKey"}, tabButtonValueKeys},
      {{"client/commandagent/qt/AIAgentBannerRow.qml", "root.textKey"},
       [] { return literalsGivenToProperty("textKey"); }},
      {{"client/commandagent/qt/AIAgentBannerRow.qml", "root.buttonKey"},
       [] { return literalsGivenToProperty("buttonKey"); }},
      {{"client/commandagent/qt/AIAgentBannerRow.qml", "root.buttonHintKey"},
       [] { return literalsGivenToProperty("buttonHintKey"); }},
      {{"client/update/qt/views/AppUpdaterView.qml", "modelData.key"}, updateButtonKeys},
      {{"client/update/qt/views/RemovalButton.qml", "root.button.key"},
       [] { return removalButtonKeys(false); }},
      {{"client/update/qt/views/RemovalButton.qml", "root.button.hintKey"},
       [] { return removalButtonKeys(true); }},
  };
  return sources;
}

TEST(TranslationKeysTest, EveryKeyChosenAtRunTimeHasAnEnglishText) {
  InternationalizationUtility tables(InternationalizationUtility::defaultResourceNames(), "tsv", kTablesDir);
  tables.loadTranslations("en");

  const auto uses = runTimeKeyUses();
  // The views hand keys to qsTrId in several places; finding none means the scan itself broke.
  ASSERT_FALSE(uses.empty());
  const auto& sources = runTimeKeySources();
  for (const auto& use : uses) {
    const auto source = sources.find(use);
    if (source == sources.end()) {
      ADD_FAILURE() << use.file << " hands qsTrId(" << use.argument
                    << ") a key chosen at run time: name the table its values come from in runTimeKeySources";
      continue;
    }
    const auto values = source->second();
    EXPECT_FALSE(values.empty()) << use.file << ": no value found for " << use.argument;
    for (const auto& key : values) {
      EXPECT_EQ(tables.translation(key).rfind("NT-[", 0), std::string::npos)
          << "no text for \"" << key << "\", a value of qsTrId(" << use.argument << ") in " << use.file;
    }
  }
  // A source whose use is gone is a stale row: the view no longer chooses that key.
  std::set<RunTimeKeyUse> found(uses.begin(), uses.end());
  for (const auto& [use, values] : sources)
    EXPECT_TRUE(found.count(use)) << "no qsTrId(" << use.argument << ") in " << use.file << " any more";
}

// A menu command whose label is the table's text with an ellipsis appended: the text itself must not end in
// one, or the menu reads "Check for Updates... …".
TEST(TranslationKeysTest, TheMenuCommandsLabelsCarryOneEllipsisAtMost) {
  InternationalizationUtility tables(InternationalizationUtility::defaultResourceNames(), "tsv", kTablesDir);
  tables.loadTranslations("en");
  const auto english = [&tables](std::string_view key) { return tables.translation(std::string(key)); };
  for (const auto& command : shellCommands(AppShape::windowed, false, english)) {
    EXPECT_EQ(command.label.find("NT-["), std::string::npos) << command.label;
    EXPECT_EQ(command.label.find("..."), std::string::npos) << command.label;
    const auto first = command.label.find("\u2026");
    EXPECT_TRUE(first == std::string::npos || command.label.find("\u2026", first + 1) == std::string::npos)
        << command.label;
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
