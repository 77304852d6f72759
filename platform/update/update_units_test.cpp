// The engine's pieces on their own: feed parsing, version order, signatures, extraction, the folder swap.

#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/update/appcast_parser.h"
#include "platform/update/archive_extractor.h"
#include "platform/update/archive_signature.h"
#include "platform/update/build_version.h"
#include "platform/update/install_swap.h"
#include "platform/update/version_comparator.h"
#include "tests/peer/update_peer.h"

namespace platform::update {
namespace {

using orvanta::test::ArchiveEntry;

std::filesystem::path freshFolder(const std::string& name) {
  auto folder = std::filesystem::path(std::getenv("XDG_CACHE_HOME")) / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

std::string readWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(AppcastParserTest, ReadsItemsWhateverThePrefix) {
  const auto appcast = parseAppcast(R"(<?xml version="1.0"?>
<rss xmlns:x="urn:x" xmlns:y="urn:y"><channel><title> Orvanta </title>
  <item><title>5.2.2</title><x:version>1235</x:version><x:shortVersionString>5.2.2</x:shortVersionString>
    <enclosure url="https://u.example/a.tgz" length="52311" y:edSignature="c2ln" y:os="linux"/></item>
  <item><x:channel>beta</x:channel>
    <enclosure url="https://u.example/b.tgz" x:version="1240" x:shortVersionString="5.3" length="x12"/></item>
  <item><title>no enclosure</title><x:version>9</x:version></item>
</channel></rss>)");
  ASSERT_TRUE(appcast);
  EXPECT_EQ(appcast->title, "Orvanta");
  ASSERT_EQ(appcast->items.size(), 2u);
  EXPECT_EQ(appcast->items[0],
            (UpdateItem{"5.2.2", "5.2.2", "1235", "https://u.example/a.tgz", 52311, "c2ln", "", "linux"}));
  EXPECT_EQ(appcast->items[1].buildVersion, "1240");
  EXPECT_EQ(appcast->items[1].displayVersion, "5.3");
  EXPECT_EQ(appcast->items[1].channel, "beta");
  EXPECT_EQ(appcast->items[1].length, 0u);
  EXPECT_EQ(appcast->description(), "Orvanta (2 items)");
}

TEST(AppcastParserTest, RefusesWhatIsNoFeed) {
  const char* cases[] = {
      "",
      "not xml at all",
      "<html><body/></html>",
      "<rss></rss>",
      "<rss><channel>",
      R"(<!DOCTYPE rss [<!ENTITY e SYSTEM "file:///etc/passwd">]><rss><channel>&e;</channel></rss>)"};
  for (const char* xml : cases) {
    SCOPED_TRACE(xml);
    const auto appcast = parseAppcast(xml);
    if (appcast) {
      // A document type is skipped, never resolved: no file contents can turn up in the feed.
      EXPECT_EQ(appcast->title.find("root"), std::string::npos);
    } else {
      EXPECT_FALSE(appcast.error().message.empty());
    }
  }
}

TEST(VersionComparatorTest, OrdersBuildVersions) {
  struct Case {
    const char* left;
    const char* right;
    int order;
  };
  const Case cases[] = {{"1234", "1234", 0},
                        {"1235", "1234", 1},
                        {"9", "10", -1},
                        {"1.2", "1.2.1", -1},
                        {"1.10", "1.9", 1},
                        {"2.0b1", "2.0", -1},
                        {"1.0-beta", "1.0-1", -1},
                        {"007", "7", 0},
                        {"123456789012345678901234567890", "9", 1},
                        {"", "1", -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.left) + " vs " + c.right);
    EXPECT_EQ(compareVersions(c.left, c.right), c.order);
    EXPECT_EQ(compareVersions(c.right, c.left), -c.order);
  }
}

TEST(ArchiveSignatureTest, AcceptsOnlyTheSignatureOfTheseBytesUnderThisKey) {
  orvanta::test::TestSigningKey key;
  orvanta::test::TestSigningKey otherKey;
  const std::string data = "archive bytes";
  const std::string signature = key.sign(data);
  EXPECT_TRUE(verifyArchiveSignature(data, signature, key.publicKeyBase64()));
  std::string flipped = data;
  flipped[3] ^= 0x01;
  EXPECT_FALSE(verifyArchiveSignature(flipped, signature, key.publicKeyBase64()));
  EXPECT_FALSE(verifyArchiveSignature(data, signature, otherKey.publicKeyBase64()));
  EXPECT_FALSE(verifyArchiveSignature(data, "", key.publicKeyBase64()));
  EXPECT_FALSE(verifyArchiveSignature(data, "not base64!", key.publicKeyBase64()));
  EXPECT_FALSE(verifyArchiveSignature(data, signature, "c2hvcnQ="));
  EXPECT_TRUE(isValidPublicKey(key.publicKeyBase64()));
  EXPECT_FALSE(isValidPublicKey("c2hvcnQ="));
}

TEST(ArchiveExtractorTest, UnpacksFilesFoldersAndInnerLinks) {
  const auto folder = freshFolder("extract-good");
  const auto archive = folder / "update.tgz";
  std::ofstream(archive, std::ios::binary)
      << orvanta::test::makeTarGz({{ArchiveEntry::Kind::folder, "bin", "", ""},
                                   {ArchiveEntry::Kind::file, "bin/orvanta", "#!program", ""},
                                   {ArchiveEntry::Kind::symlink, "bin/current", "", "orvanta"},
                                   {ArchiveEntry::Kind::symlink, "lib-link", "", "bin/../bin"},
                                   {ArchiveEntry::Kind::hardlink, "bin/copy", "", "bin/orvanta"},
                                   // Links through links that stay inside all the way.
                                   {ArchiveEntry::Kind::symlink, "bin/here", "", "."},
                                   {ArchiveEntry::Kind::symlink, "bin/program", "", "here/here/current"},
                                   {ArchiveEntry::Kind::symlink, "dangling", "", "bin/missing/.."}});
  std::vector<double> progress;
  const auto result = extractArchive(archive, folder / "out", [&](double f) { progress.push_back(f); });
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(readWhole(folder / "out/bin/orvanta"), "#!program");
  EXPECT_EQ(std::filesystem::read_symlink(folder / "out/bin/current"), "orvanta");
  EXPECT_EQ(readWhole(folder / "out/bin/copy"), "#!program");
  EXPECT_EQ(readWhole(folder / "out/bin/program"), "#!program");
  ASSERT_FALSE(progress.empty());
  EXPECT_DOUBLE_EQ(progress.back(), 1.0);
}

TEST(ArchiveExtractorTest, EntriesLeadingOutsideRefuseTheWholeArchive) {
  struct Case {
    const char* what;
    std::vector<ArchiveEntry> entries;
  };
  const Case cases[] = {
      {"climbing name",
       {{ArchiveEntry::Kind::file, "ok", "x", ""}, {ArchiveEntry::Kind::file, "../evil", "x", ""}}},
      {"inner climbing name", {{ArchiveEntry::Kind::file, "bin/../../evil", "x", ""}}},
      {"absolute name", {{ArchiveEntry::Kind::file, "/abs", "x", ""}}},
      {"symlink outside", {{ArchiveEntry::Kind::symlink, "bin/link", "", "../../outside"}}},
      {"absolute symlink", {{ArchiveEntry::Kind::symlink, "link", "", "/etc"}}},
      {"hardlink outside", {{ArchiveEntry::Kind::hardlink, "passwd", "", "/etc/passwd"}}},
      {"hardlink climbing", {{ArchiveEntry::Kind::hardlink, "passwd", "", "../x"}}},
      // Each link reads as inside, but one leads through the other: "x" is the root, so "x/.." its parent.
      {"link through a link to the root",
       {{ArchiveEntry::Kind::symlink, "x", "", "."}, {ArchiveEntry::Kind::symlink, "l", "", "x/.."}}},
      {"link through a link that comes later",
       {{ArchiveEntry::Kind::symlink, "l", "", "x/.."}, {ArchiveEntry::Kind::symlink, "x", "", "."}}},
      {"link through a folder link",
       {{ArchiveEntry::Kind::folder, "a", "", ""},
        {ArchiveEntry::Kind::folder, "a/b", "", ""},
        {ArchiveEntry::Kind::symlink, "a/b/up", "", ".."},
        {ArchiveEntry::Kind::symlink, "top", "", "a/b/up/../.."}}},
      // Outside on the way, back inside by this folder's own name: outside once the tree is copied elsewhere.
      {"link that passes outside and comes back",
       {{ArchiveEntry::Kind::folder, "bin", "", ""},
        {ArchiveEntry::Kind::symlink, "x", "", "."},
        {ArchiveEntry::Kind::symlink, "l", "", "x/../out/bin"}}},
      // A hard link to a link is the same link in another folder, where it climbs out.
      {"hard link that moves a link",
       {{ArchiveEntry::Kind::folder, "d", "", ""},
        {ArchiveEntry::Kind::symlink, "d/up", "", ".."},
        {ArchiveEntry::Kind::hardlink, "up2", "", "d/up"}}},
      {"link loop",
       {{ArchiveEntry::Kind::symlink, "a", "", "b"}, {ArchiveEntry::Kind::symlink, "b", "", "a"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto folder = freshFolder("extract-bad");
    const auto archive = folder / "update.tgz";
    std::ofstream(archive, std::ios::binary) << orvanta::test::makeTarGz(c.entries);
    const auto result = extractArchive(archive, folder / "staging" / "out");
    std::filesystem::create_directories(folder / "staging");
    ASSERT_FALSE(result);
    EXPECT_FALSE(result.error().message.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "staging" / "out"));
    EXPECT_FALSE(std::filesystem::exists(folder / "evil"));
    EXPECT_FALSE(std::filesystem::exists(folder / "staging" / "evil"));
  }
}

TEST(ArchiveExtractorTest, DamagedArchiveIsRefused) {
  const auto folder = freshFolder("extract-damaged");
  std::string bytes = orvanta::test::makeTarGz({{ArchiveEntry::Kind::file, "a", std::string(5000, 'a'), ""}});
  bytes.resize(bytes.size() / 2);
  std::ofstream(folder / "update.tgz", std::ios::binary) << bytes;
  EXPECT_FALSE(extractArchive(folder / "update.tgz", folder / "out"));
  EXPECT_FALSE(std::filesystem::exists(folder / "out"));

  // A gzip stream that libarchive refuses without a text of its own for the error.
  std::ofstream(folder / "bare.tgz", std::ios::binary)
      << std::string("\x1f\x8b\x08\x00\xff\xff\xff\xff\xff\xff\x03\x00", 12);
  const auto bare = extractArchive(folder / "bare.tgz", folder / "out");
  ASSERT_FALSE(bare);
  EXPECT_FALSE(bare.error().message.empty());
  EXPECT_FALSE(std::filesystem::exists(folder / "out"));
}

TEST(InstallSwapTest, ReplacesTheInstallFolderWhole) {
  const auto folder = freshFolder("swap");
  std::filesystem::create_directories(folder / "staged/bin");
  std::ofstream(folder / "staged/bin/orvanta") << "new";
  std::filesystem::create_directories(folder / "install/bin");
  std::ofstream(folder / "install/bin/orvanta") << "old";
  std::ofstream(folder / "install/bin/stale") << "old only";
  ASSERT_TRUE(canReplaceInstallFolder(folder / "install"));
  const auto result = swapInstallFolder(folder / "staged", folder / "install");
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(readWhole(folder / "install/bin/orvanta"), "new");
  EXPECT_FALSE(std::filesystem::exists(folder / "install/bin/stale"));
  // Nothing is left beside it: the old tree went.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
    ++entries;
  EXPECT_EQ(entries, 2u);

  // A first installation just moves the copy into place.
  ASSERT_TRUE(swapInstallFolder(folder / "staged", folder / "fresh"));
  EXPECT_EQ(readWhole(folder / "fresh/bin/orvanta"), "new");
  EXPECT_FALSE(swapInstallFolder("relative", folder / "install"));
  EXPECT_FALSE(swapInstallFolder(folder / "missing", folder / "install"));
}

TEST(InstallSwapTest, RootOwnedFoldersGoThroughPkexecWithTheSignatureOnly) {
  EXPECT_EQ(
      privilegedInstallArguments("/usr/libexec/orvanta/orvanta-update-install", "c2lnbmF0dXJl"),
      (std::vector<std::string>{"pkexec", "/usr/libexec/orvanta/orvanta-update-install", "c2lnbmF0dXJl"}));
  if (::geteuid() != 0) {
    EXPECT_FALSE(canReplaceInstallFolder("/usr/bin"));
  }
}

TEST(BuildVersionTest, OnlyANewerBuildNamedByTheTreeItselfMayReplaceTheRunningOne) {
  struct Case {
    const char* contents;  // nullptr: no version file
    const char* running;
    bool refused;
  };
  const Case cases[] = {
      {"1235\n", "1234", false}, {"1235", "1234", false},   {"10\n", "9", false},
      {"1234\n", "1234", true},  {"1200\n", "1234", true},  {nullptr, "1234", true},
      {"\n", "1234", true},      {"12 35\n", "1234", true}, {"../1235\n", "1234", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contents ? c.contents : "(none)");
    const auto folder = freshFolder("build-version");
    if (c.contents)
      std::ofstream(folder / "build-version") << c.contents;
    EXPECT_EQ(refuseNotNewerBuild(folder, c.running).has_value(), c.refused);
  }
  // A link in place of the file is not followed.
  const auto folder = freshFolder("build-version-link");
  std::ofstream(folder / "elsewhere") << "9999\n";
  std::filesystem::create_symlink("elsewhere", folder / "build-version");
  EXPECT_FALSE(readBuildVersion(folder));
}

}  // namespace
}  // namespace platform::update
