#include "client/ui/filetransfer/file_transfer_view_rules.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using S = FileItemStatus;
using B = FileRowButton;

std::string localize(std::string_view key) {
  return "<" + std::string(key) + ">";
}

FileItem file(FileItem::FileType type, S status, bool local) {
  FileItem item;
  item.name = "report.pdf";
  item.type = type;
  item.status = status;
  if (local)
    item.localFilePath = "/tmp/session/report.pdf";
  return item;
}

TEST(FileTransferViewRulesTest, ProgressShowsThePartDoneOfTheTotal) {
  EXPECT_EQ(fileRowSizeText(10'000'000, S::ofProgress(0.5), localize), "5.0 MB <OfText> 10.0 MB");
  EXPECT_EQ(fileRowSizeText(10'000'000, S::of(S::Kind::done), localize), "10.0 MB");
  // Fractions outside 0...1, or not a number, stay within the total.
  EXPECT_EQ(fileRowSizeText(2'000, S::ofProgress(7), localize), "2 KB <OfText> 2 KB");
  EXPECT_EQ(fileRowSizeText(2'000, S::ofProgress(std::nan("")), localize), "0 bytes <OfText> 2 KB");
  EXPECT_EQ(
      fileRowSizeText(std::numeric_limits<std::int64_t>::max(), S::ofProgress(1), localize).substr(0, 3),
      "9,2");
  EXPECT_EQ(fileRowSenderText("Anna", localize), "<FromText>: Anna");
}

TEST(FileTransferViewRulesTest, StatusTextsByState) {
  using E = FileItemError;
  struct Case {
    S status;
    std::optional<FileRowStatusText> text;
  };
  const std::vector<Case> cases = {
      {S::ofError(E::uploadRejected("too big")), FileRowStatusText{"<uploadRejected>", true}},
      {S::ofError(E::of(E::Kind::uploadFailed)), FileRowStatusText{"<uploadFailed>", true}},
      {S::ofError(E::of(E::Kind::downloadFailed)), FileRowStatusText{"<downloadFailed>", true}},
      {S::ofError(E::of(E::Kind::suspiciousRequest)), FileRowStatusText{"<suspiciousRequest>", true}},
      {S::ofError(E::of(E::Kind::fileDoesNotExist)), FileRowStatusText{"<fileDoesNotExist>", true}},
      {S::ofError(E::of(E::Kind::downloadTooLarge)), FileRowStatusText{"<downloadTooLarge>", true}},
      {S::of(S::Kind::canceled), FileRowStatusText{"<CanceledText>", false}},
      {S::ofProgress(0.2), std::nullopt},
      {S::of(S::Kind::ready), std::nullopt},
      {S::of(S::Kind::done), std::nullopt},
      {S::of(S::Kind::requestDownload), std::nullopt},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fileRowStatusText(c.status, localize), c.text) << static_cast<int>(c.status.kind);

  // The rejection reason goes wherever the text has a placeholder, however often.
  const auto twice = [](std::string_view key) {
    return key == "uploadRejected" ? std::string("Refused: %@ (%@)") : std::string(key);
  };
  EXPECT_EQ(fileRowStatusText(S::ofError(E::uploadRejected("virus")), twice)->text, "Refused: virus (virus)");
  const auto none = [](std::string_view) { return std::string("Refused"); };
  EXPECT_EQ(fileRowStatusText(S::ofError(E::uploadRejected("virus")), none)->text, "Refused");
}

TEST(FileTransferViewRulesTest, ButtonsFollowTheStateOfTheTransfer) {
  using T = FileItem::FileType;
  struct Case {
    FileItem item;
    std::vector<B> buttons;
  };
  const std::vector<Case> cases = {
      {file(T::download, S::ofProgress(0.3), false), {B::cancel}},
      {file(T::upload, S::ofError(FileItemError::of(FileItemError::Kind::uploadFailed)), false),
       {B::startUpload, B::cancel}},
      {file(T::download, S::ofError(FileItemError::of(FileItemError::Kind::downloadFailed)), false),
       {B::startDownload, B::cancel}},
      {file(T::download, S::of(S::Kind::ready), false), {B::startDownload}},
      {file(T::upload, S::of(S::Kind::ready), false), {B::startUpload}},
      {file(T::download, S::of(S::Kind::done), true), {B::reveal, B::open}},
      {file(T::download, S::of(S::Kind::done), false), {}},
      {file(T::upload, S::of(S::Kind::done), true), {}},
      {file(T::download, S::of(S::Kind::requestDownload), false), {}},
      {file(T::download, S::of(S::Kind::canceled), true), {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(fileRowButtons(c.item), c.buttons) << c.item.description();

  // The start buttons name themselves only in the ready state.
  EXPECT_EQ(fileRowButtonLook(B::startDownload, S::of(S::Kind::ready)),
            (FileRowButtonLook{"arrow.down", "ButtonDownload", "ButtonDownload", "FileDownloadHint"}));
  EXPECT_EQ(fileRowButtonLook(B::startUpload, S::ofError({})).labelKey, "");
  EXPECT_EQ(fileRowButtonLook(B::reveal, S::of(S::Kind::done)).symbol, "magnifyingglass");
}

TEST(FileTransferViewRulesTest, RowGeometryGrowsAboveScaleOne) {
  EXPECT_DOUBLE_EQ(fileRowHeight(0.8), 60);
  EXPECT_DOUBLE_EQ(fileRowHeight(1.0), 60);
  EXPECT_DOUBLE_EQ(fileRowHeight(1.5), 80);
  EXPECT_DOUBLE_EQ(fileRowHeight(3.0), 140);
  EXPECT_DOUBLE_EQ(fileRowLineSpacing(0.5), 4);
  EXPECT_DOUBLE_EQ(fileRowLineSpacing(1.5), 9);
  EXPECT_DOUBLE_EQ(fileRowSizeBoxWidth(0.8), 150);
  EXPECT_DOUBLE_EQ(fileRowSizeBoxWidth(2), 300);
}

TEST(FileTransferViewRulesTest, UploadButtonNeedsAPullPolicyAndARunningSession) {
  using P = FileTransferPolicy;
  EXPECT_TRUE(uploadButtonEnabled(P::full, false));
  EXPECT_TRUE(uploadButtonEnabled(P::pull, false));
  EXPECT_FALSE(uploadButtonEnabled(P::push, false));
  EXPECT_FALSE(uploadButtonEnabled(P::disabled, false));
  EXPECT_FALSE(uploadButtonEnabled(P::full, true));

  EXPECT_EQ(sessionFileTransferPolicy(std::nullopt), P::disabled);
  SessionModel session;
  EXPECT_EQ(sessionFileTransferPolicy(session), P::disabled);
  session.sessionConfig.emplace();
  session.sessionConfig->sessionFeatures.fileTransfer = P::pull;
  EXPECT_EQ(sessionFileTransferPolicy(session), P::pull);
}

TEST(FileTransferViewRulesTest, DownloadTableHeightsAndSizes) {
  EXPECT_DOUBLE_EQ(downloadTableMinHeight(0), 120);
  EXPECT_DOUBLE_EQ(downloadTableMinHeight(1), 65);
  EXPECT_DOUBLE_EQ(downloadTableMinHeight(2), 90);
  EXPECT_DOUBLE_EQ(downloadTableMinHeight(3), 120);
  EXPECT_EQ(downloadTableSizeText(std::nullopt), "0 bytes");
  EXPECT_EQ(downloadTableSizeText(1'001), "1 KB");
}

TEST(FileTransferViewRulesTest, BlockedReasonsCarryTheirLimits) {
  using K = BlockFileReason::Kind;
  const auto texts = [](std::string_view key) -> std::string {
    if (key == "UploadErrorSize")
      return "Larger than {0} ({0})";
    if (key == "UploadErrorNameLength")
      return "Name longer than {0} characters";
    return "Type not allowed";
  };
  EXPECT_EQ(blockedFileReasonText({K::sizeTooLarge, 2'000'000'000}, texts), "Larger than 2 GB (2 GB)");
  EXPECT_EQ(blockedFileReasonText({K::fileNameLengthExceeded, 100}, texts),
            "Name longer than 100 characters");
  EXPECT_EQ(blockedFileReasonText({K::extensionNotAllowed, 0}, texts), "Type not allowed");
  // A value holding the placeholder is not expanded again.
  EXPECT_EQ(replacingAll("a %@ b", "%@", "%@%@"), "a %@%@ b");
}

}  // namespace
}  // namespace orvanta
