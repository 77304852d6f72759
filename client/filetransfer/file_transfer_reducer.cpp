#include "client/filetransfer/file_transfer_reducer.h"

#include <algorithm>

#include "base/overloaded.h"

namespace orvanta {

namespace {

using Model = FileTransferModel;
using Effect = FileTransferEffect;
using Update = FileTransferUpdate;
using User = FileTransferUserEvent;
using Feedback = FileTransferEffectsFeedbackEvent;
using External = FileTransferExternalEvent;
using Kind = FileItemStatus::Kind;
using Report = FileTransferReport::Kind;

// Adding entries sorts the whole list by date, earliest first; equal dates keep their order.
std::vector<FileItem> sortedByDate(std::vector<FileItem> files) {
  std::stable_sort(files.begin(), files.end(),
                   [](const FileItem& a, const FileItem& b) { return a.date < b.date; });
  return files;
}

std::vector<FileItem> joined(std::vector<FileItem> first, const std::vector<FileItem>& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// The entry a service report is about: the same record (a download saved under a free name comes back with
// another name), else the first entry with the file's match key.
std::vector<FileItem>::const_iterator findEntry(const std::vector<FileItem>& files, const FileItem& file) {
  auto byId =
      std::find_if(files.begin(), files.end(), [&](const FileItem& entry) { return entry.id == file.id; });
  if (byId != files.end())
    return byId;
  const auto key = file.matchKey();
  return std::find_if(files.begin(), files.end(),
                      [&](const FileItem& entry) { return entry.matchKey() == key; });
}

// The first `count` of `files`: a list from the server comes newest first.
std::vector<FileItem> first(const std::vector<FileItem>& files, std::size_t count) {
  return {files.begin(), files.begin() + static_cast<std::ptrdiff_t>(std::min(count, files.size()))};
}

Effect report(Report kind, std::string fileName = {}) {
  return Effect{Effect::ReportStatus{{kind, std::move(fileName)}}};
}

Update reduceUser(const Model&, const User& event) {
  return std::visit(Overloaded{
                        [](const User::DownloadFile& e) {
                          return Update::effectsOnly({Effect{Effect::DownloadFiles{{e.file}}}});
                        },
                        [](const User::UploadFilesFromURL& e) {
                          return Update::effectsOnly({Effect{Effect::CheckFilesForUpload{e.urls}}});
                        },
                        [](const User::UploadFiles& e) {
                          return Update::effectsOnly({Effect{Effect::UploadFiles{e.files}}});
                        },
                        [](const User::CancelFileTransfer& e) {
                          return Update::effectsOnly({Effect{Effect::CancelFileTransfer{e.file}}});
                        },
                    },
                    event.value);
}

Update reduceFeedback(const Model& model, const Feedback& event) {
  return std::visit(
      Overloaded{
          [&](const Feedback::InitiateFiles& e) {
            Model kept{Model::pendingUploads(model.files)};
            const auto server = first(e.files, kept.roomForServerFiles());
            return Update::next(Model{sortedByDate(joined(server, kept.files))});
          },
          [&](const Feedback::InsertFiles& e) {
            return Update::next(
                Model{sortedByDate(joined(model.files, first(e.files, model.roomForServerFiles())))});
          },
          [&](const Feedback::RequestDownload& e) {
            auto offered = first(e.files, std::min(model.roomForServerFiles(), model.roomForOffers()));
            // No room: no question either.
            if (offered.empty())
              return Update::noChange();
            auto next = Model{sortedByDate(joined(model.files, offered))};
            return Update::next(std::move(next),
                                {Effect{Effect::RequestDownload{e.uploaderName, std::move(offered)}},
                                 report(Report::fileTransferRequested)});
          },
          [&](const Feedback::ApproveDownload& e) {
            return Update::effectsOnly({Effect{Effect::DownloadFiles{e.files}}});
          },
          [&](const Feedback::DenyDownload& e) {
            return Update::next(Model{Model::removingMatches(model.files, e.files)});
          },
          [&](const Feedback::DidCheckFilesForUpload& e) {
            std::vector<Effect> effects;
            if (!e.results.allowed.empty())
              effects.push_back(Effect{Effect::UploadFiles{e.results.allowed}});
            if (!e.results.blocked.empty())
              effects.push_back(Effect{Effect::NotifyBlockedFiles{e.results.blocked}});
            if (e.results.allowed.empty())
              return Update::effectsOnly(std::move(effects));
            return Update::next(Model{sortedByDate(joined(model.files, e.results.allowed))},
                                std::move(effects));
          },
          [&](const Feedback::UpdateFile& e) {
            std::vector<Effect> effects;
            if (auto line = statusReport(e.file))
              effects.push_back(Effect{Effect::ReportStatus{*line}});
            auto found = findEntry(model.files, e.file);
            if (found == model.files.end())
              return Update::effectsOnly(std::move(effects));
            Model next = model;
            auto position = next.files.begin() + (found - model.files.begin());
            if (e.file.status.kind == Kind::canceled)
              next.files.erase(position);
            else
              *position = e.file;
            return Update::next(std::move(next), std::move(effects));
          },
          [&](const Feedback::ClearFile& e) {
            std::vector<Effect> effects{report(
                e.file.type == FileItem::FileType::upload ? Report::fileUploaded : Report::fileDownloaded,
                e.file.name)};
            auto found = findEntry(model.files, e.file);
            if (found == model.files.end())
              return Update::effectsOnly(std::move(effects));
            Model next = model;
            next.files.erase(next.files.begin() + (found - model.files.begin()));
            return Update::next(std::move(next), std::move(effects));
          },
          [&](const Feedback::Clear&) {
            return Update::next(Model{sortedByDate(Model::pendingUploads(model.files))});
          },
      },
      event.value);
}

Update reduceExternal(const Model&, const External& event) {
  return std::visit(
      Overloaded{
          [](const External::EndAndCancel&) {
            return Update::effectsOnly({Effect{Effect::CancelAllPendingFileTransferRequests{}}});
          },
      },
      event.value);
}

}  // namespace

std::optional<FileTransferReport> statusReport(const FileItem& file) {
  switch (file.status.kind) {
    case Kind::error:
      switch (file.status.error.kind) {
        case FileItemError::Kind::downloadFailed:
        case FileItemError::Kind::downloadTooLarge:
          // A failed download is never written as received; the service logs the failure.
          return std::nullopt;
        case FileItemError::Kind::fileDoesNotExist:
          return FileTransferReport{Report::fileDoesNotExist, file.name};
        default:
          return FileTransferReport{Report::fileUploadRejected, file.name};
      }
    case Kind::done:
      return FileTransferReport{
          file.type == FileItem::FileType::upload ? Report::fileUploaded : Report::fileDownloaded, file.name};
    case Kind::canceled:
      return FileTransferReport{Report::fileTransferRejected, {}};
    case Kind::progress:
    case Kind::ready:
    case Kind::requestDownload:
      return std::nullopt;
  }
  return std::nullopt;
}

FileTransferUpdate reduceFileTransfer(const FileTransferModel& model, const FileTransferEvent& event) {
  return std::visit(Overloaded{
                        [&](const User& e) { return reduceUser(model, e); },
                        [&](const Feedback& e) { return reduceFeedback(model, e); },
                        [&](const External& e) { return reduceExternal(model, e); },
                    },
                    event.value);
}

}  // namespace orvanta
