#pragma once

#include <optional>

#include "client/filetransfer/events/file_transfer_events.h"
#include "client/filetransfer/events/file_transfer_model.h"
#include "client/framework/loop/controller_event.h"
#include "client/framework/loop/update_result.h"

namespace orvanta {

using FileTransferEvent =
    ControllerEvent<FileTransferUserEvent, FileTransferEffectsFeedbackEvent, FileTransferExternalEvent>;
using FileTransferUpdate = UpdateResult<FileTransferModel, FileTransferEffect>;

// Everything the file-transfer loop decides, from its list and one event: it merges lists and names the work
// (transfers, questions, brief-log lines) as effects; screening, consent and storage run in the effects.
FileTransferUpdate reduceFileTransfer(const FileTransferModel& model, const FileTransferEvent& event);

// The brief-log line a file's new status earns, if any.
std::optional<FileTransferReport> statusReport(const FileItem& file);

}  // namespace orvanta
