// The notifications view over the real notifications loop, offscreen: a sender's question appears in the dialog
// of its kind, and the user's keys reach the sender's callback with the answer (the proxy credentials as typed).

#include <QtQml/qqmlextensionplugin.h>
#include <QQmlComponent>
#include <QQmlEngine>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/framework/registry/test_loops_for_registry.h"
#include "client/framework/registry/the_controller_service.h"
#include "client/framework/registry/the_data_model_service.h"
#include "client/framework/registry/the_services.h"
#include "client/notifications/notifications_controller.h"
#include "client/ui/dialogs/qt/notifications_view_model.h"
#include "client/ui/dialogs/views/dialog_view_models.h"
#include "client/ui/dialogs/views/view_test_support.h"

namespace orvanta {
namespace {

using test::processEventsUntil;
using test::ShownView;
using External = NotificationsExternalEvent;
using Type = AppNotification::NotificationType;

// An item of the visual tree by its object name; unlike findChild it also reaches the items a Repeater made.
QQuickItem* itemNamed(QQuickItem* item, const QString& name) {
  if (item == nullptr || item->objectName() == name)
    return item;
  for (auto* child : item->childItems())
    if (auto* found = itemNamed(child, name))
      return found;
  return nullptr;
}

class NotificationsViewTest : public testing::Test {
 protected:
  NotificationsViewTest() {
    test::viewTestApplication();
    ServiceFactories factories;
    factories.slot<ControllerService>() = [this] {
      service_ = std::make_shared<TheControllerService>(
          std::make_shared<test::FunctionControllerFactory>([](const std::shared_ptr<Services>& services) {
            return std::vector<std::shared_ptr<ControllerBase>>{makeController<NotificationsController>(
                NotificationsController::Options{.services = services})};
          }));
      return ServiceEntry<ControllerService>::of(service_);
    };
    factories.slot<DataModelService>() = [] {
      return ServiceEntry<DataModelService>::of(std::make_shared<TheDataModelService>());
    };
    services_ = TheServices::create(factories);
  }
  ~NotificationsViewTest() override { services_->dispose(); }

  void ask(External event) { service_->eventDispatch()->send(std::move(event)); }
  void answered(std::string text) {
    std::lock_guard lock(mutex_);
    answers_.push_back(std::move(text));
  }
  std::vector<std::string> answers() {
    std::lock_guard lock(mutex_);
    return answers_;
  }

  std::shared_ptr<TheControllerService> service_;
  std::shared_ptr<TheServices> services_;
  std::mutex mutex_;
  std::vector<std::string> answers_;
};

TEST_F(NotificationsViewTest, QuestionsAreAnsweredInTheirDialogsOneAfterTheOther) {
  NotificationsViewModel viewModel(services_);
  ShownView view("NotificationsView", {{"viewModel", QVariant::fromValue<QObject*>(&viewModel)}}, {480, 400});
  ASSERT_NE(view.root(), nullptr) << view.error().toStdString();
  EXPECT_EQ(view.root()->implicitWidth(), 0);  // nothing asked, nothing drawn

  ask(External{External::ConfirmYesNo{"Retry?", Type::information, false, "",
                                      [this](bool yes) { answered(yes ? "yes" : "no"); }}});
  ask(External{External::RequestProxyUserPassword{
      "Enter proxy password for proxy.example:3128",
      [this](bool ok, const std::string& user, const std::string& password) {
        answered("proxy " + std::string(ok ? "ok " : "cancel ") + user + "/" + password);
      }}});
  ask(External{External::Confirm{"Bad code", Type::error, [this] { answered("seen"); }}});

  ASSERT_TRUE(processEventsUntil([&] { return view.child("yesButton") != nullptr; }));
  EXPECT_EQ(view.root()->implicitWidth(), 360);
  EXPECT_EQ(view.root()->implicitHeight(), 270);
  view.key(Qt::Key_Return);  // Yes, though the question's default is no

  ASSERT_TRUE(processEventsUntil([&] { return view.child("passwordField") != nullptr; }));
  EXPECT_EQ(view.root()->implicitWidth(), 480);
  view.child("userField")->forceActiveFocus();
  view.type("alice");
  view.child("passwordField")->forceActiveFocus();
  view.type("s3cret");
  view.key(Qt::Key_Return);

  ASSERT_TRUE(processEventsUntil([&] { return view.child("okButton") != nullptr; }));
  view.key(Qt::Key_Escape);

  ASSERT_TRUE(processEventsUntil([&] { return answers().size() == 3; }));
  EXPECT_EQ(answers(), (std::vector<std::string>{"yes", "proxy ok alice/s3cret", "seen"}));
  ASSERT_TRUE(processEventsUntil([&] { return !viewModel.hasNotification(); }));
  EXPECT_EQ(view.root()->implicitWidth(), 0);
}

TEST_F(NotificationsViewTest, ACancelledProxyPromptGivesTheAskerNothingTyped) {
  NotificationsViewModel viewModel(services_);
  ShownView view("NotificationsView", {{"viewModel", QVariant::fromValue<QObject*>(&viewModel)}}, {480, 400});
  ASSERT_NE(view.root(), nullptr) << view.error().toStdString();
  ask(External{External::RequestProxyUserPassword{
      "proxy.example:3128", [this](bool ok, const std::string& user, const std::string& password) {
        answered(std::string(ok ? "ok " : "cancel ") + user + "/" + password);
      }}});
  ASSERT_TRUE(processEventsUntil([&] { return view.child("passwordField") != nullptr; }));
  view.child("passwordField")->forceActiveFocus();
  view.type("s3cret");
  view.key(Qt::Key_Escape);
  ASSERT_TRUE(processEventsUntil([&] { return answers().size() == 1; }));
  EXPECT_EQ(answers()[0], "cancel /");
  // A second press of the answered dialog gives no second answer.
  viewModel.answerDialog(true);
  QCoreApplication::processEvents();
  EXPECT_EQ(answers().size(), 1u);
}

// The loop hands the removal question to a request window (it is not modal); the view still shows it, with
// its rows, when a view model brings it, and hands the answer back to that view model.
TEST_F(NotificationsViewTest, TheRemovalQuestionListsItsCopiesAndAnswersTheViewModel) {
  NotificationsViewModel viewModel(services_);
  ShownView view("NotificationsView", {{"viewModel", QVariant::fromValue<QObject*>(&viewModel)}}, {480, 600});
  ASSERT_NE(view.root(), nullptr) << view.error().toStdString();
  const auto item = [&view](const std::string& name) {
    return itemNamed(view.root(), QString::fromStdString(name));
  };
  QQmlComponent component(view.window()->engine());
  component.setData(R"(import QtQml
QtObject {
    property string dialogKind: "RemoveExistingApps"
    property var paths: ["/opt/orvanta-old/Orvanta", "/home/ann/Apps/<b>Orvanta</b>"]
    property string description: "Remove the other copies?"
    property bool defaultYes: false
    property double dialogWidth: 0
    property double dialogHeight: 0
    property var answers: []
    function answerDialog(result) { answers = answers.concat([result]); dialogKind = "" }
})",
                    QUrl());
  std::unique_ptr<QObject> fake(component.create());
  ASSERT_NE(fake, nullptr) << component.errorString().toStdString();
  view.root()->setProperty("viewModel", QVariant::fromValue(fake.get()));

  ASSERT_TRUE(processEventsUntil([&] { return item("pathRow1") != nullptr; }));
  EXPECT_EQ(item("messageText")->property("text").toString(), "Remove the other copies?");
  EXPECT_EQ(item("pathRow2"), nullptr);
  const QStringList paths = fake->property("paths").toStringList();
  for (int row = 0; row < 2; ++row) {
    auto* text = itemNamed(item("pathRow" + std::to_string(row)), "pathText");
    ASSERT_NE(text, nullptr);
    // Numbered from 1, the path as given (markup shown, not applied).
    EXPECT_EQ(text->property("text").toString(), QString::number(row + 1) + ". " + paths[row]);
  }
  EXPECT_GE(view.root()->implicitWidth(), 360);
  view.click(item("removeButton"));
  ASSERT_TRUE(processEventsUntil([&] { return fake->property("answers").toList().size() == 1; }));
  EXPECT_EQ(fake->property("answers").toList()[0], QVariant(true));
  EXPECT_EQ(item("pathRow0"), nullptr);
  view.root()->setProperty("viewModel", QVariant::fromValue<QObject*>(&viewModel));
}

// The technician's offer of files and the notice of refused uploads show their own dialogs with the records the
// notification carries; the answer reaches the asker with the "from now on" box as ticked.
TEST_F(NotificationsViewTest, AnOfferOfFilesAndTheRefusedUploadsShowTheirFilesAndAnswerTheAsker) {
  NotificationsViewModel viewModel(services_);
  ShownView view("NotificationsView", {{"viewModel", QVariant::fromValue<QObject*>(&viewModel)}}, {480, 620});
  ASSERT_NE(view.root(), nullptr) << view.error().toStdString();
  FileItem report;
  report.name = "report.pdf";
  report.size = 2'500'000;
  FileItem notes;
  notes.name = "notes.txt";
  ask(External{External::ConfirmFileDownload{
      "Ada wants to send you files.", {report, notes}, Type::information, [this](bool allow, bool always) {
        answered(std::string(allow ? "accept" : "cancel") + (always ? " always" : ""));
      }}});
  ASSERT_TRUE(processEventsUntil([&] { return view.child("downloadTable") != nullptr; }));
  EXPECT_EQ(view.root()->implicitWidth(), 480);
  auto* table = view.child("downloadTable");
  EXPECT_TRUE(table->isVisible());
  EXPECT_EQ(table->property("count").toInt(), 2);
  const QVariantList rows = viewModel.files().toList();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].toMap().value("name").toString(), "report.pdf");
  EXPECT_EQ(rows[0].toMap().value("sizeText").toString(), "2.5 MB");
  EXPECT_EQ(rows[1].toMap().value("name").toString(), "notes.txt");
  view.click(view.child("alwaysAllowToggle"));
  view.click(view.child("downloadAcceptButton"));
  ASSERT_TRUE(processEventsUntil([&] { return answers().size() == 1; }));
  EXPECT_EQ(answers()[0], "accept always");

  // The notice of refused uploads is a request window's; brought by the loop's model it shows here as well.
  BlockedFileItem tooBig{"b1", report, BlockFileReason{BlockFileReason::Kind::sizeTooLarge, 2'000'000'000}};
  BlockedFileItem badType{"b2", notes, BlockFileReason{BlockFileReason::Kind::extensionNotAllowed, 0}};
  const AppNotification notice{
      .description = "These files cannot be sent",
      .extra = AppNotification::Extra(std::vector<BlockedFileItem>{tooBig, badType})};
  const QVariantList refused = notificationBlockedFileRows(notice);
  ASSERT_EQ(refused.size(), 2);
  EXPECT_EQ(refused[0].toMap().value("name").toString(), "report.pdf");
  EXPECT_EQ(refused[0].toMap().value("reason").toString(), "T:UploadErrorSize");
  EXPECT_EQ(refused[1].toMap().value("reason").toString(), "T:UploadErrorType");
  EXPECT_FALSE(notificationFileRows(notice).isValid())
      << "a notice of refused files offers no download table";
}

// The real loop's questions of other kinds list no copies.
TEST_F(NotificationsViewTest, OnlyTheRemovalQuestionHasPaths) {
  NotificationsViewModel viewModel(services_);
  ask(External{External::ConfirmYesNo{"Retry?", Type::information, false, "",
                                      [this](bool yes) { answered(yes ? "yes" : "no"); }}});
  ASSERT_TRUE(processEventsUntil([&] { return viewModel.hasNotification(); }));
  EXPECT_TRUE(viewModel.paths().isEmpty());
  viewModel.answerDialog(false);
  ASSERT_TRUE(processEventsUntil([&] { return answers().size() == 1; }));
}

TEST_F(NotificationsViewTest, AViewMadeWithoutAViewModelFollowsTheRegistrysLoop) {
  DialogViewModels::setServices(services_);
  {
    ShownView view("NotificationsView", {}, {480, 400});
    ASSERT_NE(view.root(), nullptr) << view.error().toStdString();
    ask(External{External::ConfirmEndSession{"End?", Type::information, false,
                                             [this](bool end) { answered(end ? "end" : "stay"); }}});
    ASSERT_TRUE(processEventsUntil([&] { return view.child("EndSessionButton") != nullptr; }));
    view.key(Qt::Key_Escape);
    ASSERT_TRUE(processEventsUntil([&] { return answers().size() == 1; }));
    EXPECT_EQ(answers()[0], "stay");
  }
  DialogViewModels::setServices(nullptr);
}

}  // namespace
}  // namespace orvanta
