#pragma once

#include <QtQml/qqmlregistration.h>
#include <QString>

#include <memory>

#include "client/control/events/client_events.h"
#include "client/control/events/client_model.h"
#include "client/framework/qt/view_model.h"

namespace orvanta {

// The session-code prompt's view model: follows the client loop's model (the code it holds) and hands a code
// of an accepted length to the loop to resolve. The code is a secret: it is never logged in full. Main thread.
class SessionCodePromptViewModel final : public ViewModelWithEvents<ClientUserEvent, ClientModel> {
  Q_OBJECT
  QML_ANONYMOUS
  // The code the client loop holds; the field takes it at every publication of the loop's model.
  Q_PROPERTY(QString sessionPin READ sessionPin NOTIFY modelApplied)
  // From an accepted submit until the next publication: the field and the Go button are disabled.
  Q_PROPERTY(bool codeSent READ codeSent NOTIFY codeSentChanged)

 public:
  static constexpr const char* kLogComponent = "PromptView";

  explicit SessionCodePromptViewModel(std::shared_ptr<Services> services, QObject* parent = nullptr);

  QString sessionPin() const { return QString::fromStdString(dataModel().sessionPin); }
  bool codeSent() const { return codeSent_; }

  // Return or Go: a code whose trimmed length is accepted is sent trimmed (`discoverSession`, not from the
  // command line) and true is returned; otherwise nothing is sent and the field is to shake.
  Q_INVOKABLE bool submitCode(const QString& code);

 Q_SIGNALS:
  // After every model applied (the first one soon after construction).
  void modelApplied();
  void codeSentChanged();

 protected:
  void update(const ClientModel& model) override;

 private:
  void setCodeSent(bool sent);

  bool codeSent_ = false;
};

}  // namespace orvanta
