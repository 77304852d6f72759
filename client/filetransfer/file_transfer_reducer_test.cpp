#include "client/filetransfer/file_transfer_reducer.h"

#include <algorithm>
#include <ostream>

#include <gtest/gtest.h>

#include "tests/support/reducer_table.h"

namespace orvanta {

void PrintTo(const FileTransferModel& model, std::ostream* out) {
  *out << model.stateDescription() << " [";
  for (const auto& file : model.files)
    *out << file.description() << "; ";
  *out << "]";
}

namespace {

using Model = FileTransferModel;
using Effect = FileTransferEffect;
using User = FileTransferUserEvent;
using Feedback = FileTransferEffectsFeedbackEvent;
using External = FileTransferExternalEvent;
using Kind = FileItemStatus::Kind;
using Report = FileTransferReport::Kind;
using Case = test::ReducerCase<Model, FileTransferEvent, Effect>;

FileItem entry(std::string name, double date, FileItem::FileType type, FileItemStatus status) {
  FileItem file;
  file.id = newFileItemId();
  file.name = std::move(name);
  file.serverName = file.name;
  file.date = date;
  file.type = type;
  file.status = status;
  return file;
}

FileItem with(FileItem file, FileItemStatus status) {
  file.status = status;
  return file;
}

constexpr auto up = FileItem::FileType::upload;
constexpr auto down = FileItem::FileType::download;
const FileItemStatus ready = FileItemStatus::of(Kind::ready);
const FileItemStatus done = FileItemStatus::of(Kind::done);
const FileItemStatus requested = FileItemStatus::of(Kind::requestDownload);
const FileItemStatus canceled = FileItemStatus::of(Kind::canceled);

FileTransferEvent feedback(auto value) {
  return Feedback{std::move(value)};
}
FileTransferEvent user(auto value) {
  return User{std::move(value)};
}
Effect report(Report kind, std::string name = {}) {
  return Effect{Effect::ReportStatus{{kind, std::move(name)}}};
}

TEST(FileTransferReducerTest, UserAndExternalEventsOnlyNameWork) {
  const auto a = entry("a.txt", 10, down, ready);
  const Model list{{a}};
  expectReducerTable(
      &reduceFileTransfer,
      std::vector<Case>{
          {"download a listed file",
           list,
           user(User::DownloadFile{a}),
           list,
           {Effect{Effect::DownloadFiles{{a}}}}},
          {"picked paths are screened, in order",
           list,
           user(User::UploadFilesFromURL{{"/h/b", "/h/a"}}),
           list,
           {Effect{Effect::CheckFilesForUpload{{"/h/b", "/h/a"}}}}},
          {"retried entries go without screening",
           list,
           user(User::UploadFiles{{a}}),
           list,
           {Effect{Effect::UploadFiles{{a}}}}},
          {"cancel", list, user(User::CancelFileTransfer{a}), list, {Effect{Effect::CancelFileTransfer{a}}}},
          {"end of session withdraws the questions only",
           list,
           External{External::EndAndCancel{}},
           list,
           {Effect{Effect::CancelAllPendingFileTransferRequests{}}}},
          {"approval downloads",
           list,
           feedback(Feedback::ApproveDownload{{a}}),
           list,
           {Effect{Effect::DownloadFiles{{a}}}}},
          {"approving no files still names the download work",
           list,
           feedback(Feedback::ApproveDownload{{}}),
           list,
           {Effect{Effect::DownloadFiles{{}}}}},
      });
}

TEST(FileTransferReducerTest, ServerListsMergeAndSortByDate) {
  const auto pendingUpload = entry("up.txt", 20, up, FileItemStatus::ofProgress(0.5));
  const auto doneUpload = entry("sent.txt", 5, up, done);
  const auto oldDownload = entry("old.txt", 1, down, done);
  const Model old{{oldDownload, doneUpload, pendingUpload}};
  const auto n1 = entry("n1", 30, down, ready);
  const auto n2 = entry("n2", 10, down, ready);
  const auto sameDateFirst = entry("same-a", 20, down, ready);
  const auto mine = entry("mine", 15, up, done);
  const auto offer = entry("offer", 25, down, requested);

  expectReducerTable(
      &reduceFileTransfer,
      std::vector<Case>{
          {"complete list keeps pending uploads, drops the rest",
           old,
           feedback(Feedback::InitiateFiles{{n1, n2, sameDateFirst}}),
           Model{{n2, sameDateFirst, pendingUpload, n1}},
           {}},
          {"empty complete list leaves the pending uploads",
           old,
           feedback(Feedback::InitiateFiles{{}}),
           Model{{pendingUpload}},
           {}},
          {"clear keeps the pending uploads", old, feedback(Feedback::Clear{}), Model{{pendingUpload}}, {}},
          {"insert appends and sorts, twice is twice",
           Model{{mine}},
           feedback(Feedback::InsertFiles{{n2, mine}}),
           Model{{n2, mine, mine}},
           {}},
          {"empty insert changes nothing visible", old, feedback(Feedback::InsertFiles{{}}), old, {}},
          {"download request lists the offers and asks",
           old,
           feedback(Feedback::RequestDownload{"Ann", {offer}}),
           Model{{oldDownload, doneUpload, pendingUpload, offer}},
           {Effect{Effect::RequestDownload{"Ann", {offer}}}, report(Report::fileTransferRequested)}},
      });
}

TEST(FileTransferReducerTest, DenyAndScreeningResults) {
  const auto twin1 = entry("twin", 10.1, down, requested);
  const auto twin2 = entry("twin", 10.7, down, requested);
  const auto other = entry("other", 5, down, requested);
  const Model list{{other, twin1, twin2}};
  const auto picked1 = entry("p1", 50, up, ready);
  const auto picked2 = entry("p2", 1, up, ready);
  const BlockedFileItem blocked{
      newFileItemId(), entry("x.exe", 2, up, ready), {BlockFileReason::Kind::extensionNotAllowed, 0}};

  expectReducerTable(
      &reduceFileTransfer,
      std::vector<Case>{
          {"deny removes the first match per file",
           list,
           feedback(Feedback::DenyDownload{{twin2}}),
           Model{{other, twin2}},
           {}},
          {"deny without a match removes nothing",
           list,
           feedback(Feedback::DenyDownload{{entry("none", 1, down, requested)}}),
           list,
           {}},
          {"allowed files are listed and sent, blocked ones noticed",
           list,
           feedback(Feedback::DidCheckFilesForUpload{{{picked1, picked2}, {blocked}}}),
           Model{{picked2, other, twin1, twin2, picked1}},
           {Effect{Effect::UploadFiles{{picked1, picked2}}}, Effect{Effect::NotifyBlockedFiles{{blocked}}}}},
          {"everything blocked adds nothing",
           list,
           feedback(Feedback::DidCheckFilesForUpload{{{}, {blocked}}}),
           list,
           {Effect{Effect::NotifyBlockedFiles{{blocked}}}}},
          {"nothing blocked only uploads",
           Model{},
           feedback(Feedback::DidCheckFilesForUpload{{{picked1}, {}}}),
           Model{{picked1}},
           {Effect{Effect::UploadFiles{{picked1}}}}},
      });
}

TEST(FileTransferReducerTest, UpdatesReplaceInPlaceAndReport) {
  const auto download = entry("report.pdf", 10, down, ready);
  const auto upload = entry("notes.txt", 20, up, ready);
  const auto tail = entry("tail", 30, down, done);
  const Model list{{download, upload, tail}};

  // The service reports the same record under a new name after a collision.
  auto renamed = with(download, done);
  renamed.name = "report 2.pdf";
  renamed.localFilePath = "/d/report 2.pdf";
  // A fresh record (other id) found by its match key.
  auto sameKey = with(entry("report.pdf", 10.4, down, done), done);
  const auto progress = with(download, FileItemStatus::ofProgress(0.25));
  const auto rejected = with(upload, FileItemStatus::ofError(FileItemError::uploadRejected("too big")));
  const auto failedDownload =
      with(download, FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::downloadFailed)));
  const auto missing =
      with(download, FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::fileDoesNotExist)));
  const auto oversized =
      with(download, FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::downloadTooLarge)));
  const auto suspicious =
      with(upload, FileItemStatus::ofError(FileItemError::of(FileItemError::Kind::suspiciousRequest)));
  const auto stranger = with(entry("stranger", 99, up, done), done);

  expectReducerTable(&reduceFileTransfer, std::vector<Case>{
                                              {"progress replaces in place, no report",
                                               list,
                                               feedback(Feedback::UpdateFile{progress}),
                                               Model{{progress, upload, tail}},
                                               {}},
                                              {"download done under a new name completes its row",
                                               list,
                                               feedback(Feedback::UpdateFile{renamed}),
                                               Model{{renamed, upload, tail}},
                                               {report(Report::fileDownloaded, "report 2.pdf")}},
                                              {"found by match key when the id is unknown",
                                               list,
                                               feedback(Feedback::UpdateFile{sameKey}),
                                               Model{{sameKey, upload, tail}},
                                               {report(Report::fileDownloaded, "report.pdf")}},
                                              {"upload done",
                                               list,
                                               feedback(Feedback::UpdateFile{with(upload, done)}),
                                               Model{{download, with(upload, done), tail}},
                                               {report(Report::fileUploaded, "notes.txt")}},
                                              {"rejected upload",
                                               list,
                                               feedback(Feedback::UpdateFile{rejected}),
                                               Model{{download, rejected, tail}},
                                               {report(Report::fileUploadRejected, "notes.txt")}},
                                              {"suspicious request",
                                               list,
                                               feedback(Feedback::UpdateFile{suspicious}),
                                               Model{{download, suspicious, tail}},
                                               {report(Report::fileUploadRejected, "notes.txt")}},
                                              {"failed download is never reported as received",
                                               list,
                                               feedback(Feedback::UpdateFile{failedDownload}),
                                               Model{{failedDownload, upload, tail}},
                                               {}},
                                              {"a download larger than offered is never reported as received",
                                               list,
                                               feedback(Feedback::UpdateFile{oversized}),
                                               Model{{oversized, upload, tail}},
                                               {}},
                                              {"missing local file",
                                               list,
                                               feedback(Feedback::UpdateFile{missing}),
                                               Model{{missing, upload, tail}},
                                               {report(Report::fileDoesNotExist, "report.pdf")}},
                                              {"cancel removes and reports rejection",
                                               list,
                                               feedback(Feedback::UpdateFile{with(download, canceled)}),
                                               Model{{upload, tail}},
                                               {report(Report::fileTransferRejected)}},
                                              {"update of an unknown file still reports",
                                               list,
                                               feedback(Feedback::UpdateFile{stranger}),
                                               list,
                                               {report(Report::fileUploaded, "stranger")}},
                                              {"clear of an upload removes it",
                                               list,
                                               feedback(Feedback::ClearFile{upload}),
                                               Model{{download, tail}},
                                               {report(Report::fileUploaded, "notes.txt")}},
                                              {"clear of a download",
                                               list,
                                               feedback(Feedback::ClearFile{download}),
                                               Model{{upload, tail}},
                                               {report(Report::fileDownloaded, "report.pdf")}},
                                              {"clear of an unknown file still reports",
                                               list,
                                               feedback(Feedback::ClearFile{stranger}),
                                               list,
                                               {report(Report::fileUploaded, "stranger")}},
                                          });
}

TEST(FileTransferReducerTest, TwinsInOneSecondActOnTheFirst) {
  const auto first = entry("same", 10.1, down, ready);
  const auto second = entry("same", 10.8, down, ready);
  const Model list{{first, second}};
  auto fresh = entry("same", 10.5, down, canceled);  // another id, same key
  expectReducerTable(&reduceFileTransfer, std::vector<Case>{
                                              {"cancel by key removes the first",
                                               list,
                                               feedback(Feedback::UpdateFile{fresh}),
                                               Model{{second}},
                                               {report(Report::fileTransferRejected)}},
                                              {"an id match wins over the key",
                                               list,
                                               feedback(Feedback::UpdateFile{with(second, canceled)}),
                                               Model{{first}},
                                               {report(Report::fileTransferRejected)}},
                                          });
}

// `count` entries of `type` and `status`, newest first, as the server lists them.
std::vector<FileItem> many(std::size_t count, FileItem::FileType type, FileItemStatus status) {
  std::vector<FileItem> files;
  for (std::size_t i = 0; i < count; ++i)
    files.push_back(entry("f" + std::to_string(i), 100000.0 - static_cast<double>(i), type, status));
  return files;
}

std::vector<FileItem> plus(std::vector<FileItem> files, const std::vector<FileItem>& more) {
  files.insert(files.end(), more.begin(), more.end());
  return files;
}

Model sortedModel(std::vector<FileItem> files) {
  std::stable_sort(files.begin(), files.end(),
                   [](const FileItem& a, const FileItem& b) { return a.date < b.date; });
  return Model{std::move(files)};
}

TEST(FileTransferReducerTest, ATechnicianCannotFillTheListOrTheQuestionsWithoutBound) {
  constexpr auto kList = Model::kMaximumServerFiles;
  constexpr auto kOffers = Model::kMaximumWaitingOffers;
  const auto pendingUpload = entry("up.txt", 1, up, FileItemStatus::ofProgress(0.5));
  const auto x = entry("x", 200000, down, requested);
  const auto y = entry("y", 200001, down, requested);
  const auto picked = entry("picked", 3, up, ready);

  const auto tooLong = many(kList + 5, down, ready);
  const auto full = sortedModel(many(kList, down, ready));
  const auto oneBelowFull = sortedModel(many(kList - 1, down, ready));
  const auto offersFull = many(kOffers, down, requested);
  const auto offersOneBelow = many(kOffers - 1, down, requested);

  expectReducerTable(
      &reduceFileTransfer,
      std::vector<Case>{
          {"a complete list past the bound keeps the pending uploads and the newest entries that fit",
           Model{{pendingUpload}},
           feedback(Feedback::InitiateFiles{tooLong}),
           sortedModel(
               plus({pendingUpload}, std::vector<FileItem>(tooLong.begin(), tooLong.begin() + kList - 1))),
           {}},
          {"a full list takes no more entries", full, feedback(Feedback::InsertFiles{{x}}), full, {}},
          {"one below full takes the first of two",
           oneBelowFull,
           feedback(Feedback::InsertFiles{{x, y}}),
           sortedModel(plus(oneBelowFull.files, {x})),
           {}},
          {"an offer to a full list is refused without a question",
           full,
           feedback(Feedback::RequestDownload{"Tess", {x}}),
           full,
           {}},
          {"an offer past the waiting offers is refused without a question",
           Model{offersFull},
           feedback(Feedback::RequestDownload{"Tess", {x}}),
           Model{offersFull},
           {}},
          {"an offer that fits in part asks only about what was listed",
           Model{offersOneBelow},
           feedback(Feedback::RequestDownload{"Tess", {x, y}}),
           sortedModel(plus(offersOneBelow, {x})),
           {Effect{Effect::RequestDownload{"Tess", {x}}}, report(Report::fileTransferRequested)}},
          {"the user's own picks are listed in a full list",
           full,
           feedback(Feedback::DidCheckFilesForUpload{{{picked}, {}}}),
           sortedModel(plus(full.files, {picked})),
           {Effect{Effect::UploadFiles{{picked}}}}},
      });
}

}  // namespace
}  // namespace orvanta
