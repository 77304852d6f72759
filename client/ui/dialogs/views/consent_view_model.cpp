#include "client/ui/dialogs/views/consent_view_model.h"

#include <QDesktopServices>
#include <QUrl>
#include <QVariantMap>

#include <utility>

namespace orvanta {

ConsentViewModel::ConsentViewModel(std::shared_ptr<Services> services, Options options, QObject* parent)
    : ViewModelWithEvents(std::move(services), parent), options_(std::move(options)) {
  content_ = initialConsentContent([this](std::string_view key) { return text(key); });
  windowSize_ = consentWindowSize(content_.recordSession, content_.remoteControl,
                                  consentMessageLength(content_.consentMessage));
  navigation_ = orvanta::headerMessageChanged(navigation_, content_.consentMessage.size());
}

std::string ConsentViewModel::text(std::string_view key) const {
  if (options_.localize)
    return options_.localize(key);
  return qtTrId(std::string(key).c_str()).toStdString();
}

QVariantList ConsentViewModel::consentMessage() const {
  QVariantList tokens;
  for (const auto& token : content_.consentMessage) {
    tokens.append(QVariantMap{
        {QStringLiteral("kind"),
         token.kind == ConsentToken::Kind::link ? QStringLiteral("link") : QStringLiteral("text")},
        {QStringLiteral("text"), QString::fromStdString(token.text)},
        {QStringLiteral("url"), QString::fromStdString(token.url)},
    });
  }
  return tokens;
}

QString ConsentViewModel::remoteControlNotice() const {
  const auto& config = dataModel().sessionConfig;
  return QString::fromStdString(orvanta::remoteControlNotice(
      config ? config->userDescription : std::nullopt, [this](std::string_view key) { return text(key); }));
}

void ConsentViewModel::update(const SessionModel& model) {
  ConsentContent next =
      consentContentFor(content_, model, [this](std::string_view key) { return text(key); });
  setDataModel(model);
  // The window follows the rows it shows and the message's length.
  const bool messageChanged = next.consentMessage != content_.consentMessage;
  const bool sizeInputsChanged = messageChanged || next.recordSession != content_.recordSession ||
                                 next.remoteControl != content_.remoteControl;
  content_ = std::move(next);
  if (messageChanged)
    setNavigation(orvanta::headerMessageChanged(navigation_, content_.consentMessage.size()));
  windowSize_ = consentWindowSize(content_.recordSession, content_.remoteControl,
                                  consentMessageLength(content_.consentMessage));
  // The name in the remote-control notice may change without the switches.
  Q_EMIT contentChanged();
  if (sizeInputsChanged)
    Q_EMIT windowSizeRequested(windowSize_.width, windowSize_.height);
}

void ConsentViewModel::allow(bool optOutOfRecording) {
  send(ClientUserEvent{ClientUserEvent::AuthorizeSession{true, optOutOfRecording}});
}

void ConsentViewModel::deny() {
  send(ClientUserEvent{ClientUserEvent::AuthorizeSession{false, std::nullopt}});
}

void ConsentViewModel::openLink(const QString& url, bool fromKeyboard) {
  const QUrl address(url, QUrl::StrictMode);
  if (!address.isValid() || address.scheme().isEmpty())
    return;
  const bool opened = options_.openUrl ? options_.openUrl(url) : QDesktopServices::openUrl(address);
  if (!opened)
    return;
  Logging::shared().logger().trace(std::string(fromKeyboard ? "default" : "Default") +
                                   " browser was successfully opened with url: " + url.toStdString());
}

void ConsentViewModel::openLicenseAgreement() {
  openLink(licenseUrl(), true);
}

bool ConsentViewModel::handleHeaderKey(int key, bool areaFocused) {
  static constexpr HeaderKey kKeys[] = {HeaderKey::tab, HeaderKey::backtab, HeaderKey::down, HeaderKey::up,
                                        HeaderKey::other};
  const HeaderKey headerKey = key >= 0 && key <= Other ? kKeys[key] : HeaderKey::other;
  auto result = orvanta::handleHeaderKey(navigation_, headerKey, areaFocused);
  setNavigation(std::move(result.navigation));
  return result.swallowed;
}

void ConsentViewModel::headerAreaFocusChanged(bool focused) {
  setNavigation(orvanta::headerAreaFocusChanged(navigation_, focused));
}

void ConsentViewModel::headerTokenFocused(int index) {
  setNavigation(
      orvanta::headerTokenFocused(navigation_, index < 0 ? std::nullopt : std::optional<int>(index)));
}

void ConsentViewModel::setNavigation(HeaderNavigation navigation) {
  if (navigation == navigation_)
    return;
  navigation_ = std::move(navigation);
  Q_EMIT navigationChanged();
}

}  // namespace orvanta
