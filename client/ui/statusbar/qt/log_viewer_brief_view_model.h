#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "client/framework/observe/cancellable.h"
#include "client/framework/services/services.h"

namespace orvanta {

// The brief activity log's lines for the home pane: the session model's status lines, mirrored onto the main
// thread as they are, oldest first. Every published session model assigns them again, also when they did not
// change. Sends nothing. Main thread.
class LogViewerBriefViewModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QStringList messages READ messageList NOTIFY messagesChanged)

 public:
  static constexpr const char* kLogComponent = "LogViewerBriefViewModel";

  // On the view models' registry (view_model_registry.h), as the views make it.
  explicit LogViewerBriefViewModel(QObject* parent = nullptr);
  explicit LogViewerBriefViewModel(std::shared_ptr<Services> services, QObject* parent = nullptr);
  ~LogViewerBriefViewModel() override;

  const std::vector<std::string>& messages() const { return messages_; }
  QStringList messageList() const;
  const std::shared_ptr<Services>& services() const { return services_; }

 Q_SIGNALS:
  void messagesChanged();

 private:
  std::vector<std::string> messages_;
  std::shared_ptr<Services> services_;
  // Last: the subscription ends before the lines it writes to go.
  CancellableSet subscribers_;
};

}  // namespace orvanta
