#include "client/ui/session/qt/client_screen_model.h"

#include <utility>

namespace orvanta {

ClientScreenModel::ClientScreenModel(std::unique_ptr<ClientViewModel> viewModel, QObject* parent)
    : QObject(parent), viewModel_(std::move(viewModel)) {
  connect(viewModel_.get(), &ViewModelBase::dataModelChanged, this, &ClientScreenModel::apply);
  connect(viewModel_.get(), &ClientViewModel::autoCloseChanged, this, &ClientScreenModel::autoCloseChanged);
  apply();
}

ClientScreenModel::~ClientScreenModel() = default;

void ClientScreenModel::apply() {
  const ClientModel model = viewModel_->dataModel();
  choice_ = clientScreenFor(model.state);
  pin_ = model.sessionPin;
  // Every model re-evaluates the screen, as the root view's body does; the views keep a screen whose branch
  // stays the same.
  Q_EMIT screenChanged();
}

QString ClientScreenModel::screen() const {
  return QString::fromUtf8(screenName(choice_.kind).data(),
                           static_cast<qsizetype>(screenName(choice_.kind).size()));
}

QString ClientScreenModel::branch() const {
  return QString::fromUtf8(choice_.branch.data(), static_cast<qsizetype>(choice_.branch.size()));
}

QString ClientScreenModel::sessionPin() const {
  return QString::fromStdString(pin_);
}

QString ClientScreenModel::progressMessage() const {
  // The default message is looked up once for the run.
  static const std::string defaultMessage = qtTrId("ConnectingShort").toStdString();
  const std::string key(choice_.messageKey);
  const std::string localized = key.empty() ? std::string() : qtTrId(key.c_str()).toStdString();
  return QString::fromStdString(orvanta::progressMessage(choice_, localized, defaultMessage, pin_));
}

int ClientScreenModel::autoCloseRemainingDuration() const {
  return viewModel_->autoCloseRemainingDuration().value_or(-1);
}

double ClientScreenModel::autoCloseRemainingDurationFine() const {
  const auto fine = viewModel_->autoCloseRemainingDurationFine();
  return fine ? static_cast<double>(*fine) : -1.0;
}

void ClientScreenModel::close() {
  viewModel_->send(ClientUserEvent{ClientUserEvent::Close{}});
}

void ClientScreenModel::endSession() {
  viewModel_->send(ClientUserEvent{ClientUserEvent::EndSession{}});
}

}  // namespace orvanta
