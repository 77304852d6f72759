#include "client/ui/dialogs/views/session_code_prompt_view_model.h"

#include <utility>

#include "client/ui/dialogs/session_code_rules.h"

namespace orvanta {

SessionCodePromptViewModel::SessionCodePromptViewModel(std::shared_ptr<Services> services, QObject* parent)
    : ViewModelWithEvents(std::move(services), parent) {}

bool SessionCodePromptViewModel::submitCode(const QString& code) {
  const std::string typed = code.toStdString();
  if (!sessionCodeLengthAccepted(typed)) {
    Logging::shared().logger().debug(
        kLogComponent,
        "Refused a code of " + std::to_string(userPerceivedLength(trimSessionCode(typed))) + " characters");
    return false;
  }
  setCodeSent(true);
  send(ClientUserEvent{ClientUserEvent::DiscoverSession{trimSessionCode(typed), false}});
  return true;
}

void SessionCodePromptViewModel::update(const ClientModel& model) {
  setDataModel(model);
  setCodeSent(false);
  Q_EMIT modelApplied();
}

void SessionCodePromptViewModel::setCodeSent(bool sent) {
  if (codeSent_ == sent)
    return;
  codeSent_ = sent;
  Q_EMIT codeSentChanged();
}

}  // namespace orvanta
