#include "client/control/application/inter_process_communication.h"

#include <string>
#include <utility>
#include <variant>

#include "base/main_queue.h"
#include "client/control/application/switch_to_file_transfer_tab.h"
#include "client/control/events/application_events.h"
#include "client/control/events/client_events.h"
#include "client/control/events/session_events.h"
#include "client/ipc/inter_process_communication_service.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/data_model_service.h"
#include "client/framework/services/event_dispatch_service.h"
#include "client/framework/services/services.h"
#include "client/logging/logging.h"
#include "client/notifications/notifications_events.h"

namespace orvanta {

namespace {

using Name = InterProcessMessageName;
using SK = SessionModel::SessionState::Kind;
using CK = ClientModel::ClientState::Kind;
using Kind = InterProcessCommunication;

ApplicationLogger& interProcessCommunicationLogger() {
  return Logging::shared().logger();
}

// What one handler needs when it runs: the registry (weakly) and the options.
struct Context {
  std::weak_ptr<Services> services;
  InterProcessCommunication::Options options;

  std::shared_ptr<DataModelService> dataModel() const {
    auto registry = services.lock();
    return registry ? registry->dataModel() : nullptr;
  }
  std::optional<SessionModel> session() const {
    auto models = dataModel();
    return models ? models->model<SessionModel>() : std::nullopt;
  }
  std::optional<ClientModel> client() const {
    auto models = dataModel();
    return models ? models->model<ClientModel>() : std::nullopt;
  }
  std::optional<ApplicationModel> application() const {
    auto models = dataModel();
    return models ? models->model<ApplicationModel>() : std::nullopt;
  }
  std::shared_ptr<EventDispatchService> dispatch() const {
    if (options.eventDispatch)
      return options.eventDispatch;
    auto registry = services.lock();
    auto controllers = registry ? registry->controller() : nullptr;
    return controllers ? controllers->eventDispatch() : nullptr;
  }
  std::shared_ptr<InterProcessCommunicationService> ipc() const {
    auto registry = services.lock();
    return registry ? registry->interProcessCommunication() : nullptr;
  }
  void post(Name name, InterProcessPayload payload = {}) const {
    if (auto service = ipc())
      service->post(name, std::move(payload));
  }
};

// Every event of the UI being hidden by the agent: the session window back to its default view, the user
// interface hidden, no prompts, no end confirmation, no auto close.
void hideUserInterface(EventDispatchService& dispatch) {
  dispatch.sendAsync(SessionExternalEvent{SessionExternalEvent::SetMainWindowViewMode{}});
  dispatch.sendAsync(ApplicationExternalEvent{ApplicationExternalEvent::HideUI{}});
  dispatch.sendAsync(NotificationsExternalEvent{NotificationsExternalEvent::BypassUserPrompting{true}});
  dispatch.sendAsync(ClientExternalEvent{ClientExternalEvent::BypassConfirmEndSession{}});
  dispatch.sendAsync(ClientExternalEvent{ClientExternalEvent::BypassAutoClose{}});
}

void sessionStartRequest(const Context& context, const InterProcessPayload& payload) {
  const auto found = payload.find("sessionCode");
  const std::string* code = found == payload.end() ? nullptr : std::get_if<std::string>(&found->second);
  if (code == nullptr || code->empty()) {
    interProcessCommunicationLogger().error(
        Kind::kComponent, "RPC: session start request from Tarsel without a session code; ignored");
    return;
  }
  interProcessCommunicationLogger().info(Kind::kComponent,
                                         "RPC: received session code from Tarsel: <masked>");
  if (auto dispatch = context.dispatch())
    dispatch->sendAsync(SessionExternalEvent{SessionExternalEvent::StartSession{*code, std::nullopt}});
}

void endSessionRequest(const Context& context) {
  interProcessCommunicationLogger().info(Kind::kComponent, "RPC: received end session request from Tarsel");
  context.post(Name::sessionEnded);
  if (auto dispatch = context.dispatch())
    dispatch->sendAsync(SessionExternalEvent{SessionExternalEvent::EndSession{}});
}

std::string flag(const InterProcessPayload& payload, const char* key) {
  const auto found = payload.find(key);
  const bool on =
      found != payload.end() && std::get_if<bool>(&found->second) && std::get<bool>(found->second);
  return on ? "1" : "0";
}

void sessionStateRequest(const Context& context) {
  const auto session = context.session();
  const auto answer = sessionStateResponsePayload(session);
  const bool hasCode = session && session->sessionID && !session->sessionID->empty();
  interProcessCommunicationLogger().debug(
      Kind::kComponent,
      "Tarsel IPC sessionStateRequest – state=" + (session ? session->state.description() : "nil") +
          ", notStarted=" + flag(answer, "notstarted") + ", streaming=" + flag(answer, "streaming") +
          ", paused=" + flag(answer, "paused") + ", initiating=" + flag(answer, "initiating") +
          ", awaitsConsent=" + flag(answer, "awaitsConsent") + ", failedtostart=" +
          flag(answer, "failedtostart") + ", failedtoinititate=" + flag(answer, "failedtoinititate") +
          ", stopped=" + flag(answer, "stopped") + ", sessioncode=" + (hasCode ? "<masked>" : ""));
  interProcessCommunicationLogger().debug(Kind::kComponent, "RPC: received state request from Tarsel");
  if (session && (session->state.kind() == SK::streamingStopped || session->state.kind() == SK::disconnected))
    context.post(Name::sessionEnded);
  context.post(Name::sessionStateResponse, answer);
}

void showUIRequest(const Context& context) {
  if (!hasActiveClientSession(context.session(), context.client())) {
    interProcessCommunicationLogger().info(Kind::kComponent,
                                           "Ignoring showUIRequest — no active client session");
    return;
  }
  auto dispatch = context.dispatch();
  if (!dispatch)
    return;
  dispatch->sendAsync(SessionExternalEvent{SessionExternalEvent::SetMainWindowViewMode{}});
  dispatch->sendAsync(ApplicationExternalEvent{ApplicationExternalEvent::ShowUI{}});
  dispatch->sendAsync(NotificationsExternalEvent{NotificationsExternalEvent::BypassUserPrompting{false}});
  dispatch->sendAsync(ClientExternalEvent{ClientExternalEvent::RequireConfirmEndSession{}});
}

void hideUIRequest(const Context& context) {
  const auto session = context.session();
  if (session && session->windowViewMode == SessionWindowViewMode::onlyFileTrasfer)
    return;
  if (auto dispatch = context.dispatch())
    hideUserInterface(*dispatch);
}

void showFileTransferWindowRequest(const Context& context) {
  const auto application = context.application();
  if (application && application->uiState == ApplicationModel::UIState::visibile) {
    SwitchToFileTransferTab::post();
    return;
  }
  if (!hasActiveClientSession(context.session(), context.client())) {
    interProcessCommunicationLogger().info(
        Kind::kComponent, "Ignoring showFileTransferWindowRequest — no active client session");
    return;
  }
  if (auto dispatch = context.dispatch()) {
    dispatch->sendAsync(NotificationsExternalEvent{NotificationsExternalEvent::BypassUserPrompting{false}});
    dispatch->sendAsync(ClientExternalEvent{ClientExternalEvent::RequireConfirmEndSession{}});
  }
  auto show = context.options.showFileTransferWindow;
  if (!show) {
    interProcessCommunicationLogger().warning(Kind::kComponent, "No file-transfer window to show");
    return;
  }
  if (context.options.mainQueue)
    context.options.mainQueue->post(std::move(show));
  else
    show();
}

void userClosedMainWindow(const Context& context) {
  if (auto dispatch = context.dispatch())
    hideUserInterface(*dispatch);
}

}  // namespace

InterProcessCommunication::InterProcessCommunication() : InterProcessCommunication(Options{}) {}

InterProcessCommunication::InterProcessCommunication(Options options) : options_(std::move(options)) {}

void InterProcessCommunication::registerHandlers(const std::shared_ptr<Services>& services) {
  auto ipc = services ? services->interProcessCommunication() : nullptr;
  if (!ipc) {
    interProcessCommunicationLogger().error(
        kComponent, "No inter-process communication: the agent's messages are not handled.");
    return;
  }
  const Context context{services, options_};
  ipc->subscribe(Name::sessionStartRequest,
                 [context](const InterProcessPayload& payload) { sessionStartRequest(context, payload); });
  ipc->subscribe(Name::endSessionRequest,
                 [context](const InterProcessPayload&) { endSessionRequest(context); });
  ipc->subscribe(Name::sessionStateRequest,
                 [context](const InterProcessPayload&) { sessionStateRequest(context); });
  ipc->subscribe(Name::showUIRequest, [context](const InterProcessPayload&) { showUIRequest(context); });
  ipc->subscribe(Name::hideUIRequest, [context](const InterProcessPayload&) { hideUIRequest(context); });
  ipc->subscribe(Name::showFileTransferWindowRequest,
                 [context](const InterProcessPayload&) { showFileTransferWindowRequest(context); });
  ipc->subscribe(Name::userClosedMainWindow,
                 [context](const InterProcessPayload&) { userClosedMainWindow(context); });
}

bool hasActiveClientSession(const std::optional<SessionModel>& session,
                            const std::optional<ClientModel>& client) {
  if (session) {
    switch (session->state.kind()) {
      case SK::pausing:
      case SK::resuming:
      case SK::started:
      case SK::paused:
        return true;
      default:
        break;
    }
  }
  if (client) {
    switch (client->state.kind()) {
      case CK::authorizing:
      case CK::validatingDevice:
      case CK::connecting:
      case CK::connected:
      case CK::confirmEndSession:
        return true;
      default:
        break;
    }
  }
  return false;
}

InterProcessPayload sessionStateResponsePayload(const std::optional<SessionModel>& session) {
  const auto is = [&session](SK kind) { return session.has_value() && session->state.kind() == kind; };
  return InterProcessPayload{
      {"notstarted", is(SK::notStarted)},
      {"streaming", is(SK::started)},
      {"paused", is(SK::paused)},
      {"initiating", is(SK::initiating)},
      {"awaitsConsent", is(SK::initiated)},
      {"failedtostart", is(SK::failedToJoinMeeting)},
      {"failedtoinititate", is(SK::failedToInitiate)},
      {"stopped", is(SK::streamingStopped)},
      {"sessioncode", session && session->sessionID ? *session->sessionID : std::string()},
  };
}

}  // namespace orvanta
