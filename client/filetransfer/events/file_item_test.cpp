#include "client/filetransfer/events/file_item.h"

#include <cmath>
#include <cstdlib>
#include <set>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

FileItem named(std::string name, double date) {
  FileItem file;
  file.id = newFileItemId();
  file.name = std::move(name);
  file.date = date;
  return file;
}

TEST(FileItemTest, MatchKeyIsNameAndWholeSecondsInUTC) {
  struct Case {
    const char* name;
    double date;
    const char* key;
  } cases[] = {
      {"report.pdf", 1700000000.123, "report.pdf2023-11-14 22:13:20 +0000"},
      {"report.pdf", 1700000000.999, "report.pdf2023-11-14 22:13:20 +0000"},
      {"a", 0, "a1970-01-01 00:00:00 +0000"},
      {"a", -0.5, "a1969-12-31 23:59:59 +0000"},
      {"leap", 951782400, "leap2000-02-29 00:00:00 +0000"},
      {"", 1700000000, "2023-11-14 22:13:20 +0000"},
      {"nan", NAN, "nan1970-01-01 00:00:00 +0000"},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.key);
    EXPECT_EQ(named(item.name, item.date).matchKey(), item.key);
  }
}

TEST(FileItemTest, MatchKeyDoesNotFollowTheLocalTimeZone) {
  const char* old = std::getenv("TZ");
  std::string saved = old ? old : "";
  setenv("TZ", "Pacific/Kiritimati", 1);
  tzset();
  auto key = named("x", 1700000000).matchKey();
  if (old)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  EXPECT_EQ(key, "x2023-11-14 22:13:20 +0000");
}

TEST(FileItemTest, EqualityIsIdAndServerNameOnly) {
  FileItem a = named("a", 1);
  FileItem b = a;
  b.status = FileItemStatus::ofProgress(0.5);
  b.name = "other";
  EXPECT_EQ(a, b);
  EXPECT_FALSE(a.sameRecord(b));
  b.serverName = "a";
  EXPECT_NE(a, b);
  FileItem c = a;
  c.id = newFileItemId();
  EXPECT_NE(a, c);
}

TEST(FileItemTest, StatusEquality) {
  using K = FileItemStatus::Kind;
  EXPECT_EQ(FileItemStatus::ofProgress(0.5), FileItemStatus::ofProgress(0.5));
  EXPECT_NE(FileItemStatus::ofProgress(NAN), FileItemStatus::ofProgress(NAN));
  EXPECT_NE(FileItemStatus::ofProgress(0), FileItemStatus::of(K::ready));
  EXPECT_EQ(FileItemStatus::ofError(FileItemError::uploadRejected("big")),
            FileItemStatus::ofError(FileItemError::uploadRejected("big")));
  EXPECT_NE(FileItemStatus::ofError(FileItemError::uploadRejected("big")),
            FileItemStatus::ofError(FileItemError::uploadRejected("small")));
  EXPECT_NE(FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::uploadFailed)),
            FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::downloadFailed)));
}

TEST(FileItemTest, IdsAreUpperCaseVersion4AndDistinct) {
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    auto id = newFileItemId();
    ASSERT_EQ(id.size(), 36u);
    EXPECT_EQ(id[14], '4');
    EXPECT_NE(std::string("89AB").find(id[19]), std::string::npos);
    for (char c : id)
      EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || c == '-') << id;
    seen.insert(id);
  }
  EXPECT_EQ(seen.size(), 100u);
}

TEST(FileItemTest, UploaderTypeOnlyFromExactText) {
  EXPECT_EQ(uploaderTypeFromRaw("agent"), FileItem::Uploader::Type::agent);
  EXPECT_EQ(uploaderTypeFromRaw("user"), FileItem::Uploader::Type::user);
  EXPECT_EQ(uploaderTypeFromRaw("User"), std::nullopt);
  EXPECT_EQ(uploaderTypeFromRaw("host"), std::nullopt);
}

}  // namespace
}  // namespace orvanta
