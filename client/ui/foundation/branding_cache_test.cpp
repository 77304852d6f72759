#include "client/ui/foundation/branding_cache.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "tests/support/log_capture.h"

namespace orvanta {
namespace {

namespace fs = std::filesystem;

BrandingTheme fullTheme() {
  BrandingTheme theme;
  theme.appName = "Acme / Support";
  theme.brandColorHex = "#FBA757";
  theme.accentColorHex = "56abfb";
  theme.logo = std::vector<std::uint8_t>{0x89, 'P', 'N', 'G'};
  return theme;
}

TEST(BrandingThemeTest, JsonHasAMemberForEachPresentField) {
  EXPECT_EQ(
      fullTheme().toJson(),
      R"({"appName":"Acme / Support","brandColorHex":"#FBA757","accentColorHex":"56abfb","logo":"iVBORw=="})");
  BrandingTheme brandOnly;
  brandOnly.brandColorHex = "#FBA757";
  EXPECT_EQ(brandOnly.toJson(), R"({"brandColorHex":"#FBA757"})");
  // An empty logo is present, and so not empty.
  BrandingTheme emptyLogo;
  emptyLogo.logo = std::vector<std::uint8_t>{};
  EXPECT_FALSE(emptyLogo.isEmpty());
  EXPECT_EQ(emptyLogo.toJson(), R"({"logo":""})");
  EXPECT_TRUE(BrandingTheme{}.isEmpty());
  EXPECT_EQ(BrandingTheme{}.toJson(), "{}");
  BrandingTheme notUtf8;
  notUtf8.appName = "\xff\xfe";
  EXPECT_EQ(notUtf8.toJson(), std::nullopt);
}

TEST(BrandingThemeTest, ReadsDocumentsLeniently) {
  EXPECT_EQ(BrandingTheme::fromJson(*fullTheme().toJson()), fullTheme());
  // Any order, escaped slash, unknown members, null members.
  auto theme = BrandingTheme::fromJson(
      R"({"version":3,"logo":"iVBORw==","accentColorHex":null,"appName":"Acme \/ Support","brandColorHex":"#FBA757"})");
  ASSERT_TRUE(theme);
  EXPECT_EQ(theme->appName, "Acme / Support");
  EXPECT_EQ(theme->accentColorHex, std::nullopt);
  EXPECT_EQ(theme->logo, fullTheme().logo);

  auto nameOnly = BrandingTheme::fromJson(R"({"appName":"Acme"})");
  ASSERT_TRUE(nameOnly);
  EXPECT_EQ(*nameOnly, (BrandingTheme{std::string("Acme"), std::nullopt, std::nullopt, std::nullopt}));
}

TEST(BrandingThemeTest, RefusesDocumentsAsAWhole) {
  for (const char* text : {
           R"({"appName":42})",
           R"({"appName":"Acme","brandColorHex":["#FBA757"]})",
           R"({"logo":"not base64!"})",
           R"({"logo":"iVBO\nRw=="})",
           R"({"logo":"iVBORw"})",
           R"({"logo":true})",
           R"(["appName"])",
           R"("Acme")",
           R"({"appName":"Acme")",
           "",
       }) {
    EXPECT_EQ(BrandingTheme::fromJson(text), std::nullopt) << text;
  }
  // Nested deeper than any outside JSON may be, even in a member nobody reads.
  const std::string deep = R"({"appName":"Acme","x":)" + std::string(200, '[') + std::string(200, ']') + "}";
  EXPECT_EQ(BrandingTheme::fromJson(deep), std::nullopt);
}

class BrandingCacheTest : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("branding-cache-" + std::to_string(::getpid()) + "-" +
                                           testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    file_ = folder_ / "brandingCache.json";
  }
  void TearDown() override { fs::remove_all(folder_); }

  void writeFile(const std::string& text) { std::ofstream(file_, std::ios::binary) << text; }
  std::string readFile() const {
    std::ifstream in(file_, std::ios::binary);
    std::stringstream contents;
    contents << in.rdbuf();
    return contents.str();
  }

  fs::path folder_;
  fs::path file_;
};

TEST_F(BrandingCacheTest, FirstLaunchHasNoTheme) {
  BrandingCache cache(file_);
  EXPECT_EQ(cache.cachedTheme(), std::nullopt);
  BrandingCache inMemory(std::nullopt);
  BrandingTheme theme;
  theme.appName = "Acme";
  inMemory.save(theme);
  EXPECT_EQ(inMemory.cachedTheme(), theme);
}

TEST_F(BrandingCacheTest, SaveWritesAPrivateFileThatTheNextLaunchReads) {
  {
    BrandingCache cache(file_);
    cache.save(fullTheme());
    EXPECT_EQ(cache.cachedTheme(), fullTheme());
  }
  EXPECT_EQ(readFile(), *fullTheme().toJson());
  struct stat info {};
  ASSERT_EQ(::stat(file_.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  // Only the cache file is left in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 1);

  BrandingCache nextLaunch(file_);
  EXPECT_EQ(nextLaunch.cachedTheme(), fullTheme());
}

TEST_F(BrandingCacheTest, SavingTheSameThemeAgainWritesNothing) {
  BrandingCache cache(file_);
  cache.save(fullTheme());
  writeFile("changed behind the cache's back");
  cache.save(fullTheme());
  EXPECT_EQ(readFile(), "changed behind the cache's back");

  BrandingTheme other = fullTheme();
  other.appName = "Other";
  cache.save(other);
  EXPECT_EQ(readFile(), *other.toJson());
}

TEST_F(BrandingCacheTest, AFailedWriteIsRetriedByTheNextSave) {
  const fs::path missingFolder = folder_ / "later";
  BrandingCache cache(missingFolder / "brandingCache.json");
  test::LogCapture log;
  cache.save(fullTheme());
  EXPECT_TRUE(log.waitForContaining("Branding Cache", "Cannot write the branding cache"));
  EXPECT_EQ(cache.cachedTheme(), fullTheme());

  fs::create_directories(missingFolder);
  cache.save(fullTheme());
  EXPECT_TRUE(fs::exists(missingFolder / "brandingCache.json"));
}

TEST_F(BrandingCacheTest, UnreadableOrForeignFilesAreIgnored) {
  writeFile(R"({"appName":42})");
  EXPECT_EQ(BrandingCache(file_).cachedTheme(), std::nullopt);

  writeFile(R"({"logo":"%%%"})");
  EXPECT_EQ(BrandingCache(file_).cachedTheme(), std::nullopt);

  // A link at the name is not followed, and the next save replaces the link rather than its target.
  fs::remove(file_);
  const fs::path target = folder_ / "elsewhere.json";
  std::ofstream(target) << *fullTheme().toJson();
  fs::create_symlink(target, file_);
  BrandingCache linked(file_);
  EXPECT_EQ(linked.cachedTheme(), std::nullopt);
  BrandingTheme theme;
  theme.appName = "Acme";
  linked.save(theme);
  EXPECT_FALSE(fs::is_symlink(file_));
  EXPECT_EQ(readFile(), R"({"appName":"Acme"})");
  std::ifstream targetIn(target);
  std::string targetText((std::istreambuf_iterator<char>(targetIn)), std::istreambuf_iterator<char>());
  EXPECT_EQ(targetText, *fullTheme().toJson());

  // Not a regular file.
  fs::remove(file_);
  ASSERT_EQ(::mkfifo(file_.c_str(), 0600), 0);
  EXPECT_EQ(BrandingCache(file_).cachedTheme(), std::nullopt);
  fs::remove(file_);
  fs::create_directory(file_);
  EXPECT_EQ(BrandingCache(file_).cachedTheme(), std::nullopt);
  fs::remove(file_);

  // Owned by somebody else (only root can hand a file to another user).
  if (::geteuid() == 0) {
    writeFile(*fullTheme().toJson());
    ASSERT_EQ(::chown(file_.c_str(), 4242, 4242), 0);
    EXPECT_EQ(BrandingCache(file_).cachedTheme(), std::nullopt);
  }
}

}  // namespace
}  // namespace orvanta
