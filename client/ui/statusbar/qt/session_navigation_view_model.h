#pragma once

#include <QtQml/qqmlregistration.h>
#include <QString>
#include <QVariantList>

#include <memory>

#include "client/collaboration/events/chat_model.h"
#include "client/framework/models/session_model.h"
#include "client/framework/qt/view_model.h"
#include "client/ui/statusbar/session_navigation.h"

namespace orvanta {

class FileTransferViewModel;
class StreamingViewModel;

// The side navigation of the session window: its entries (home, files, and the screen choice while two or
// more displays exist), the selected one and the badges counting chat messages and files the user has not
// seen; the seen state is kept in session storage, so badges survive a restart within the session. The
// navigation bar shows `navigationItems` and the pane of `selectedItem`. Main thread.
class SessionNavigationViewModel : public ViewModel<SessionModel> {
  Q_OBJECT
  QML_ELEMENT
  // Each entry: {"id", "itemType" (case name), "image", "badgeText" (empty: none)}.
  Q_PROPERTY(QVariantList navigationItems READ navigationItems NOTIFY navigationChanged)
  Q_PROPERTY(QString selectedItem READ selectedItemName NOTIFY navigationChanged)

 public:
  // On the view models' registry (view_model_registry.h), as the views make it.
  explicit SessionNavigationViewModel(QObject* parent = nullptr);
  explicit SessionNavigationViewModel(std::shared_ptr<Services> services, QObject* parent = nullptr);
  ~SessionNavigationViewModel() override;

  const SessionNavigation& navigation() const { return navigation_; }
  QVariantList navigationItems() const;
  QString selectedItemName() const;
  StreamingViewModel& streamingViewModel() const { return *streamingViewModel_; }
  FileTransferViewModel* fileTransferViewModel() const { return fileTransferViewModel_.get(); }

  // By case name ("home", "fileTransfer", "displaySelector").
  Q_INVOKABLE void select(const QString& item);
  void select(SessionNavigationItem item);

 Q_SIGNALS:
  void navigationChanged();

 protected:
  void update(const SessionModel& model) override;

 private:
  void follow();

  SessionNavigation navigation_;
  std::unique_ptr<StreamingViewModel> streamingViewModel_;
  std::unique_ptr<FileTransferViewModel> fileTransferViewModel_;
  bool followsChat_ = false;
  ChatTranscript followedChat_;  // the last transcript followed
  CancellableSet followed_;
};

}  // namespace orvanta
