#pragma once

#include <QtQml/qqmlregistration.h>
#include <QString>
#include <QVariantList>

#include <memory>

#include "client/control/events/client_events.h"
#include "client/framework/models/session_model.h"
#include "client/framework/qt/view_model.h"
#include "client/ui/dialogs/consent_rules.h"

namespace orvanta {

// The consent screen's view model: the message (cut into text and link tokens) and the four switches of the
// discovered session's configuration, the keyboard reading of the message token by token, and the user's
// answer to the client loop. Main thread.
class ConsentViewModel final : public ViewModelWithEvents<ClientUserEvent, SessionModel> {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(bool showLicenseAgreement READ showLicenseAgreement NOTIFY contentChanged)
  Q_PROPERTY(bool recordSession READ recordSession NOTIFY contentChanged)
  Q_PROPERTY(bool optOutRecordingAllowed READ optOutRecordingAllowed NOTIFY contentChanged)
  Q_PROPERTY(bool remoteControl READ remoteControl NOTIFY contentChanged)
  // [{ kind: "text" | "link", text, url }]
  Q_PROPERTY(QVariantList consentMessage READ consentMessage NOTIFY contentChanged)
  Q_PROPERTY(QString consentMessagePlain READ consentMessagePlain NOTIFY contentChanged)
  Q_PROPERTY(QString remoteControlNotice READ remoteControlNotice NOTIFY contentChanged)
  Q_PROPERTY(double windowWidth READ windowWidth NOTIFY contentChanged)
  Q_PROPERTY(double windowHeight READ windowHeight NOTIFY contentChanged)
  Q_PROPERTY(QString licenseUrl READ licenseUrl CONSTANT)
  // Keyboard reading of the message: the selected and the focused token (-1: none).
  Q_PROPERTY(int selectedHeaderTokenIndex READ selectedHeaderTokenIndex NOTIFY navigationChanged)
  Q_PROPERTY(int focusedHeaderTokenIndex READ focusedHeaderTokenIndex NOTIFY navigationChanged)

 public:
  static constexpr const char* kLogComponent = "ConsentView";
  enum Key { Tab = 0, Backtab = 1, Down = 2, Up = 3, Other = 4 };
  Q_ENUM(Key)

  struct Options {
    // The user's text of a key; empty: the installed translators (`qtTrId`).
    Localize localize{};
    // The host of the licence page.
    std::string licenseHost;
    // Opens an address in the default browser; empty: the desktop's.
    std::function<bool(const QString&)> openUrl{};
  };

  ConsentViewModel(std::shared_ptr<Services> services, Options options, QObject* parent = nullptr);

  const ConsentContent& content() const { return content_; }
  bool showLicenseAgreement() const { return content_.showLicenseAgreement; }
  bool recordSession() const { return content_.recordSession; }
  bool optOutRecordingAllowed() const { return content_.optOutRecordingAllowed; }
  bool remoteControl() const { return content_.remoteControl; }
  QVariantList consentMessage() const;
  QString consentMessagePlain() const { return QString::fromStdString(content_.consentMessagePlain); }
  QString remoteControlNotice() const;
  double windowWidth() const { return windowSize_.width; }
  double windowHeight() const { return windowSize_.height; }
  QString licenseUrl() const { return QString::fromStdString(licenseAgreementUrl(options_.licenseHost)); }
  int selectedHeaderTokenIndex() const { return navigation_.selected.value_or(-1); }
  int focusedHeaderTokenIndex() const { return navigation_.focused.value_or(-1); }
  const HeaderNavigation& navigation() const { return navigation_; }

  // The answers: allowed with the opt-out choice of the moment, or refused (no opt-out value).
  Q_INVOKABLE void allow(bool optOutOfRecording);
  Q_INVOKABLE void deny();
  // Opens a link of the message (`fromKeyboard`: by the space key) or the licence page; an address that is
  // not a valid URL does nothing.
  Q_INVOKABLE void openLink(const QString& url, bool fromKeyboard);
  Q_INVOKABLE void openLicenseAgreement();

  // A key pressed while the message area has focus; true when the view swallows it.
  Q_INVOKABLE bool handleHeaderKey(int key, bool areaFocused);
  Q_INVOKABLE void headerAreaFocusChanged(bool focused);
  Q_INVOKABLE void headerTokenFocused(int index);

 Q_SIGNALS:
  void contentChanged();
  void navigationChanged();
  // The screen sizes the main window itself: after every change of the switches or the message.
  void windowSizeRequested(double width, double height);

 protected:
  void update(const SessionModel& model) override;

 private:
  std::string text(std::string_view key) const;
  void setNavigation(HeaderNavigation navigation);

  Options options_;
  ConsentContent content_;
  ConsentWindowSize windowSize_;
  HeaderNavigation navigation_;
};

}  // namespace orvanta
