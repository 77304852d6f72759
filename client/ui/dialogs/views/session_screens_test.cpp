// The session-code prompt and the consent screen, shown offscreen over fake loops: what the user types and
// clicks reaches the client loop as its user events, and the loop's models reach the screens.

#include <QtQml/qqmlextensionplugin.h>

#include <gtest/gtest.h>

#include <functional>

#include "client/ui/dialogs/views/consent_view_model.h"
#include "client/ui/dialogs/views/fake_view_loops.h"
#include "client/ui/dialogs/views/session_code_prompt_view_model.h"
#include "client/ui/dialogs/views/view_test_support.h"

Q_IMPORT_QML_PLUGIN(Orvanta_DialogsPlugin)
Q_IMPORT_QML_PLUGIN(Orvanta_FoundationPlugin)

namespace orvanta {
namespace {

using test::processEventsUntil;
using test::ShownView;
using Discover = ClientUserEvent::DiscoverSession;
using Authorize = ClientUserEvent::AuthorizeSession;

class SessionScreensTest : public testing::Test {
 protected:
  SessionScreensTest() {
    test::viewTestApplication();
    services_ = test::FakeViewLoops::registryOf(loops_);
  }
  ~SessionScreensTest() override { services_->dispose(); }

  // Publishes a client model and waits until the prompt's view model has applied it.
  void publish(SessionCodePromptViewModel& viewModel, ClientModel model) {
    int applied = 0;
    auto connection =
        QObject::connect(&viewModel, &SessionCodePromptViewModel::modelApplied, [&] { ++applied; });
    loops_->client->model.set(std::move(model));
    EXPECT_TRUE(processEventsUntil([&] { return applied > 0; }));
    QObject::disconnect(connection);
  }

  std::shared_ptr<test::FakeViewLoops> loops_ = std::make_shared<test::FakeViewLoops>();
  std::shared_ptr<TheServices> services_;
};

// The empty field's caret stands where the placeholder's text begins, not in its middle ("Sessi|on code");
// a typed code is centred.
TEST_F(SessionScreensTest, TheEmptyFieldsCaretStandsAtThePlaceholdersStart) {
  SessionCodePromptViewModel viewModel(services_);
  ShownView view("SessionCodePromptView", {{"viewModel", QVariant::fromValue<QObject*>(&viewModel)}});
  ASSERT_NE(view.root(), nullptr) << view.error().toStdString();
  auto* field = view.child("codeInput");
  auto* placeholder = view.child("codePlaceholder");
  ASSERT_NE(placeholder, nullptr);
  ASSERT_TRUE(processEventsUntil([&] { return field->hasActiveFocus(); }));
  const auto caretX = [field] {
    return field->mapToScene(field->property("cursorRectangle").toRectF().topLeft()).x();
  };
  const double placeholderLeft = placeholder->mapToScene(QPointF(0, 0)).x();
  const double placeholderWidth = placeholder->width();
  ASSERT_GT(placeholderWidth, 20);
  EXPECT_NEAR(caretX(), placeholderLeft, 3)
      << "the placeholder spans " << placeholderLeft << "..." << placeholderLeft + placeholderWidth;

  view.type("123");
  const QRectF area = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()));
  EXPECT_NEAR(caretX(), area.center().x() + field->property("contentWidth").toDouble() / 2, 3);
}

TEST_F(SessionScreensTest, ATypedCodeIsSentTrimmedOnReturnAndThePromptWaitsForTheLoopsNextModel) {
  SessionCodePromptViewModel viewModel(services_);
  ShownView view("SessionCodePromptView", {{"viewModel", QVariant::fromValue<QObject*>(&viewModel)}});
  ASSERT_NE(view.root(), nullptr) << view.error().toStdString();
  auto* field = view.child("codeInput");
  auto* go = view.child("goButton");
  ASSERT_TRUE(processEventsUntil([&] { return field->hasActiveFocus(); }));

  view.type("  1234 5678  ");  // nine characters between the blanks
  ASSERT_EQ(field->property("text").toString(), "  1234 5678  ");
  view.key(Qt::Key_Return);
  ASSERT_EQ(loops_->sentOf<ClientUserEvent>().size(), 1u);
  EXPECT_EQ(std::get<Discover>(loops_->sentOf<ClientUserEvent>()[0].value), (Discover{"1234 5678", false}));
  // Sent: the row and the button wait; the field keeps what was typed.
  EXPECT_TRUE(view.property("codeSent").toBool());
  EXPECT_FALSE(go->isEnabled());
  EXPECT_FALSE(field->parentItem()->isEnabled());
  EXPECT_EQ(field->property("text").toString(), "  1234 5678  ");
  view.key(Qt::Key_Return);
  EXPECT_EQ(loops_->sentOf<ClientUserEvent>().size(), 1u);

  // The loop's next model (back to the prompt with its code) enables the prompt and replaces the text.
  ClientModel model;
  model.state = ClientModel::ClientState::prompting();
  model.sessionPin = "987654";
  publish(viewModel, model);
  EXPECT_FALSE(view.property("codeSent").toBool());
  EXPECT_TRUE(go->isEnabled());
  EXPECT_EQ(field->property("text").toString(), "987654");

  view.click(go);
  ASSERT_EQ(loops_->sentOf<ClientUserEvent>().size(), 2u);
  EXPECT_EQ(std::get<Discover>(loops_->sentOf<ClientUserEvent>()[1].value), (Discover{"987654", false}));
}

// Enter in the field sends the code once, whichever way it comes: the keypad's Enter (no shortcut of the window
// takes it) and a Return that reaches the field without passing the window's shortcuts (as a Return typed while
// the window's activation is still on its way does).
TEST_F(SessionScreensTest, EnterInTheFieldSendsTheCodeFromTheKeypadAndBeforeTheWindowsShortcuts) {
  struct Case {
    const char* name;
    std::function<void(const ShownView&, QQuickItem* field)> enter;
  };
  const Case cases[] = {
      {"keypad Enter",
       [](const ShownView& view, QQuickItem*) { view.key(Qt::Key_Enter, Qt::KeypadModifier); }},
      {"Return to the field",
       [](const ShownView&, QQuickItem* field) {
         QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
         QCoreApplication::sendEvent(field, &press);
         QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier, "\r");
         QCoreApplication::sendEvent(field, &release);
         QCoreApplication::processEvents();
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    loops_->sent.clear();
    SessionCodePromptViewModel viewModel(services_);
    ShownView view("SessionCodePromptView", {{"viewModel", QVariant::fromValue<QObject*>(&viewModel)}});
    ASSERT_NE(view.root(), nullptr) << view.error().toStdString();
    auto* field = view.child("codeInput");
    ASSERT_TRUE(processEventsUntil([&] { return field->hasActiveFocus(); }));
    view.type("123123123");
    c.enter(view, field);
    ASSERT_EQ(loops_->sentOf<ClientUserEvent>().size(), 1u);
    EXPECT_EQ(std::get<Discover>(loops_->sentOf<ClientUserEvent>()[0].value), (Discover{"123123123", false}));
    EXPECT_TRUE(view.property("codeSent").toBool());
  }
}

TEST_F(SessionScreensTest, ACodeOfARefusedLengthShowsTheHintShakesAndSendsNothing) {
  SessionCodePromptViewModel viewModel(services_);
  ShownView view("SessionCodePromptView", {{"viewModel", QVariant::fromValue<QObject*>(&viewModel)}});
  ASSERT_NE(view.root(), nullptr) << view.error().toStdString();
  auto* hint = view.child("wrongLengthHint");
  ASSERT_TRUE(processEventsUntil([&] { return view.child("codeInput")->hasActiveFocus(); }));

  // Empty: no hint, but Return still shakes.
  EXPECT_EQ(hint->opacity(), 0.0);
  view.key(Qt::Key_Return);
  EXPECT_TRUE(view.property("shouldShakeCode").toBool());

  view.type("12345");
  EXPECT_EQ(hint->opacity(), 1.0);
  view.key(Qt::Key_Return);
  EXPECT_FALSE(view.property("shouldShakeCode").toBool());  // each refusal shakes again
  view.type("6");
  EXPECT_EQ(hint->opacity(), 0.0);
  view.type("7");
  EXPECT_EQ(hint->opacity(), 1.0);
  view.key(Qt::Key_Return);
  EXPECT_TRUE(loops_->sentOf<ClientUserEvent>().empty());
  EXPECT_FALSE(view.property("codeSent").toBool());
}

SessionModel sessionWith(bool recording, bool optOutAllowed, bool remoteControl) {
  SessionModel model;
  model.sessionConfig = SupportConfig{};
  model.sessionConfig->userDescription = "Sam";
  model.sessionConfig->settings.recording = recording;
  model.sessionConfig->settings.startWithRC = remoteControl;
  model.sessionConfig->sessionFeatures.recordOptOutAllowed = optOutAllowed;
  model.sessionConfig->sessionFeatures.showLicenseAgreement = true;
  return model;
}

ConsentViewModel::Options consentOptions(std::vector<QString>* opened = nullptr) {
  ConsentViewModel::Options options;
  options.licenseHost = "www.example.com";
  options.openUrl = [opened](const QString& url) {
    if (opened)
      opened->push_back(url);
    return true;
  };
  return options;
}

TEST_F(SessionScreensTest, TheConsentButtonsAnswerTheClientLoopWithTheOptOutChoiceOfTheMoment) {
  loops_->session->model.set(sessionWith(true, true, false));
  ConsentViewModel viewModel(services_, consentOptions());
  ShownView view("ConsentScreen", {{"viewModel", QVariant::fromValue<QObject*>(&viewModel)}}, {520, 525});
  ASSERT_NE(view.root(), nullptr) << view.error().toStdString();
  ASSERT_TRUE(processEventsUntil([&] { return viewModel.recordSession(); }));
  auto* heading = view.child("recordingHeading");
  EXPECT_EQ(heading->property("text").toString(), "T:RecordingEnabled");

  view.key(Qt::Key_Return);
  view.click(view.child("doNotRecord"));
  EXPECT_EQ(heading->property("text").toString(), "T:UserDeclinedRecordingConfirmationHeader");
  view.click(view.child("allowButton"));
  view.key(Qt::Key_Escape);
  view.click(view.child("denyButton"));

  const auto sent = loops_->sentOf<ClientUserEvent>();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(std::get<Authorize>(sent[0].value), (Authorize{true, false}));
  EXPECT_EQ(std::get<Authorize>(sent[1].value), (Authorize{true, true}));
  EXPECT_EQ(std::get<Authorize>(sent[2].value), (Authorize{false, std::nullopt}));
  EXPECT_EQ(std::get<Authorize>(sent[3].value), (Authorize{false, std::nullopt}));
}

TEST_F(SessionScreensTest, TheConsentScreenShowsTheRowsOfTheSessionAndSizesTheWindowToThem) {
  ConsentViewModel viewModel(services_, consentOptions());
  ShownView view("ConsentScreen", {{"viewModel", QVariant::fromValue<QObject*>(&viewModel)}});
  ASSERT_NE(view.root(), nullptr) << view.error().toStdString();
  // Nothing but the message and the licence line: 400 x 300.
  ASSERT_TRUE(processEventsUntil([&] { return view.window()->width() == 400; }));
  EXPECT_EQ(view.window()->height(), 300);
  EXPECT_FALSE(view.child("recordingRow")->isVisible());
  EXPECT_FALSE(view.child("remoteControlRow")->isVisible());

  // Recording without opt-out and remote control: both rows, no box, the window grows.
  loops_->session->model.set(sessionWith(true, false, true));
  ASSERT_TRUE(processEventsUntil([&] { return view.window()->width() == 520; }));
  EXPECT_EQ(view.window()->height(), 450);
  EXPECT_TRUE(view.child("recordingRow")->isVisible());
  EXPECT_FALSE(view.child("doNotRecord")->isVisible());
  EXPECT_EQ(view.child("remoteControlNotice")->property("text").toString(),
            "Sam T:AcknowledgeSessionStartWithRemoteControl");
  // The space key on the recording row cannot opt out when opting out is not offered.
  view.child("recordingRow")->forceActiveFocus();
  view.key(Qt::Key_Space);
  EXPECT_FALSE(view.property("optOutOfRecording").toBool());
  EXPECT_EQ(viewModel.consentMessagePlain(), "Sam T:ConsentMessage");
}

TEST_F(SessionScreensTest, LinksOfTheMessageOpenByClickAndBySpaceAndTheLicenceOnlyWhenOffered) {
  std::vector<QString> opened;
  SessionModel model = sessionWith(false, false, false);
  model.sessionConfig->userDescription = "See https://help.example/x for";
  loops_->session->model.set(model);
  ConsentViewModel viewModel(services_, consentOptions(&opened));
  ShownView view("ConsentScreen", {{"viewModel", QVariant::fromValue<QObject*>(&viewModel)}}, {400, 300});
  ASSERT_NE(view.root(), nullptr) << view.error().toStdString();
  ASSERT_TRUE(processEventsUntil([&] { return viewModel.content().consentMessage.size() == 3; }));

  // Keyboard: Tab into the area, Tab to the link, Space opens it.
  auto* area = view.child("consentMessageArea");
  area->forceActiveFocus();
  EXPECT_EQ(viewModel.selectedHeaderTokenIndex(), 0);
  view.key(Qt::Key_Down);
  EXPECT_EQ(viewModel.selectedHeaderTokenIndex(), 1);
  view.key(Qt::Key_Space);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], "https://help.example/x");
  // Tab walks on to the last token and then lets focus leave the area; the selection stays.
  view.key(Qt::Key_Tab);
  EXPECT_EQ(viewModel.selectedHeaderTokenIndex(), 2);
  EXPECT_TRUE(area->hasActiveFocus());
  view.key(Qt::Key_Tab);
  EXPECT_FALSE(area->hasActiveFocus());
  EXPECT_EQ(viewModel.selectedHeaderTokenIndex(), 2);
  EXPECT_EQ(viewModel.focusedHeaderTokenIndex(), -1);

  // The line wraps in a narrow window; a click on the agreement's name opens it.
  auto* license = view.child("licenseAgreement");
  const QPointF link = test::ShownView::linkPoint(license);
  ASSERT_GE(link.x(), 0) << "the agreement's name is no link";
  view.clickAt(license, link);
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[1], "https://www.example.com/web/end-user-license-agreement");

  model.sessionConfig->sessionFeatures.showLicenseAgreement = false;
  loops_->session->model.set(model);
  ASSERT_TRUE(processEventsUntil([&] { return !viewModel.showLicenseAgreement(); }));
  EXPECT_LT(test::ShownView::linkPoint(license).x(), 0) << "the name stays a link";
  view.clickAt(license, link);
  view.child("licenseRow")->forceActiveFocus();
  view.key(Qt::Key_Space);
  EXPECT_EQ(opened.size(), 2u);
  // An address that is not a URL opens nothing.
  viewModel.openLink("not a url", false);
  EXPECT_EQ(opened.size(), 2u);
}

}  // namespace
}  // namespace orvanta
