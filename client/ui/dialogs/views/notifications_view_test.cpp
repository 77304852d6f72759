// The notifications view over the real notifications loop, offscreen: a sender's question appears in the dialog
// of its kind, and the user's keys reach the sender's callback with the answer (the proxy credentials as typed).

#include <QtQml/qqmlextensionplugin.h>

#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/framework/registry/test_loops_for_registry.h"
#include "client/framework/registry/the_controller_service.h"
#include "client/framework/registry/the_data_model_service.h"
#include "client/framework/registry/the_services.h"
#include "client/ui/dialogs/notifications_controller.h"
#include "client/ui/dialogs/qt/notifications_view_model.h"
#include "client/ui/dialogs/views/dialog_view_models.h"
#include "client/ui/dialogs/views/view_test_support.h"

namespace orvanta {
namespace {

using test::processEventsUntil;
using test::ShownView;
using External = NotificationsExternalEvent;
using Type = AppNotification::NotificationType;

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
