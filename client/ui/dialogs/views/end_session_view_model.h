#pragma once

#include <QtQml/qqmlregistration.h>

#include <memory>

#include "client/control/events/session_events.h"
#include "client/framework/models/session_model.h"
#include "client/framework/qt/view_model.h"

namespace orvanta {

// The end-session dialog's line to the session loop: the current choice whether downloaded files are deleted
// when the session ends, and the user's change of it. Main thread.
class EndSessionViewModel final : public ViewModelWithEvents<SessionUserEvent, SessionModel> {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(bool deleteFileUponDownload READ deleteFileUponDownload NOTIFY deleteFileUponDownloadChanged)

 public:
  explicit EndSessionViewModel(std::shared_ptr<Services> services, QObject* parent = nullptr);

  bool deleteFileUponDownload() const { return dataModel().fileDeletionPolicy; }

  // The user toggled the check box: the session loop takes the new choice.
  Q_INVOKABLE void updateFileDeletePolicy(bool deleteFiles);

 Q_SIGNALS:
  // At every model applied, also when the choice stays the same (the box shows the session's value again).
  void deleteFileUponDownloadChanged();

 protected:
  void update(const SessionModel& model) override;
};

}  // namespace orvanta
