#include "client/ui/application/application_view_model.h"

#include <QCoreApplication>

#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "client/framework/services/service_base.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using UI = ApplicationModel::UIState;

QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "orvanta_ui_application_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* instance = new QCoreApplication(argc, argv);
  return *instance;
}

bool processEventsUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// The application loop as far as the view model sees it: its model, published from another thread, and the
// user events it takes.
class FakeControllerService final : public ServiceBase,
                                    public ControllerService,
                                    public DataProviderService,
                                    public EventDispatchService,
                                    public ProvidesData<ApplicationModel>,
                                    public std::enable_shared_from_this<FakeControllerService> {
 public:
  std::vector<std::string> sent;

  ApplicationModel data() const override { return model_.get(); }
  Publisher<ApplicationModel> dataPublisher() const override { return model_.publisher(); }
  void publish(ApplicationModel model) {
    std::thread loop([&] { model_.set(model); });
    loop.join();
  }

  std::shared_ptr<EventDispatchService> eventDispatch() override { return shared_from_this(); }
  std::shared_ptr<DataProviderService> dataProvider() override { return shared_from_this(); }
  std::shared_ptr<ControllerBase> controller(ControllerKind) const override { return nullptr; }
  std::optional<AnyDataProvider> providerFor(std::type_index type, Request) override {
    if (type != typeid(ApplicationModel))
      return std::nullopt;
    return AnyDataProvider(std::static_pointer_cast<ProvidesData<ApplicationModel>>(shared_from_this()));
  }
  void sendUserEvent(std::type_index, std::any event) override { record(std::move(event)); }
  void sendUserEventAsync(std::type_index, std::any event, Completion) override { record(std::move(event)); }
  void sendExternalEvent(std::type_index, std::any) override {}
  void sendExternalEventAsync(std::type_index, std::any, Completion) override {}

 private:
  void record(std::any event) {
    const auto& value = std::any_cast<const ApplicationUserEvent&>(event).value;
    if (const auto* remove = std::get_if<ApplicationUserEvent::RemoveExisitingInstallations>(&value)) {
      std::string text = "remove";
      for (const auto& path : remove->paths)
        text += " " + path;
      sent.push_back(text);
    } else if (std::holds_alternative<ApplicationUserEvent::Close>(value)) {
      sent.push_back("close");
    } else {
      sent.push_back("settings");
    }
  }

  Published<ApplicationModel> model_;
};

class FakeServices final : public Services {
 public:
  explicit FakeServices(std::shared_ptr<ControllerService> controller) : controller_(std::move(controller)) {}

 protected:
  std::shared_ptr<void> slot(std::size_t index) const override {
    return index == serviceSlotIndex<ControllerService>() ? controller_ : nullptr;
  }

 private:
  std::shared_ptr<ControllerService> controller_;
};

class ApplicationViewModelTest : public ::testing::Test {
 protected:
  void SetUp() override { application(); }

  std::shared_ptr<FakeControllerService> controller = std::make_shared<FakeControllerService>();
  std::shared_ptr<Services> services = std::make_shared<FakeServices>(controller);
};

TEST_F(ApplicationViewModelTest, StartsFromTheHideOptionThenFollowsTheLoopApplyingTheWindowFirst) {
  for (bool hideUI : {true, false}) {
    SCOPED_TRACE(hideUI);
    std::vector<std::string> timeline;
    ApplicationViewModel viewModel(
        services,
        [&](UI state) {
          timeline.push_back(std::string("apply ") + (state == UI::visibile ? "visible" : "hidden") +
                             " while shown " + (viewModel.uiVisible() ? "visible" : "hidden"));
        },
        hideUI);
    EXPECT_EQ(viewModel.dataModel(), ApplicationViewModel::initialModel(hideUI));
    EXPECT_EQ(viewModel.uiVisible(), !hideUI);
    QObject::connect(&viewModel, &ViewModelBase::dataModelChanged, [&] { timeline.push_back("published"); });
    // The loop's current model (hidden) arrives first.
    ASSERT_TRUE(processEventsUntil([&] { return timeline.size() == 2; }));

    ApplicationModel shown;
    shown.uiState = UI::visibile;
    shown.ableToShareScreen = true;
    controller->publish(shown);
    ASSERT_TRUE(processEventsUntil([&] { return timeline.size() == 4; }));
    const std::string before = hideUI ? "hidden" : "visible";
    EXPECT_EQ(timeline, (std::vector<std::string>{"apply hidden while shown " + before, "published",
                                                  "apply visible while shown hidden", "published"}));
    EXPECT_EQ(viewModel.dataModel(), shown);
    EXPECT_TRUE(viewModel.ableToShareScreen());
    controller->publish(ApplicationModel{});
    ASSERT_TRUE(processEventsUntil([&] { return !viewModel.uiVisible(); }));
  }
}

TEST_F(ApplicationViewModelTest, UserRequestsGoToTheLoop) {
  ApplicationViewModel viewModel(services, {}, false);
  viewModel.close();
  viewModel.openScreenRecordingInSettings();
  viewModel.removeExisitingInstallations({"/opt/orvanta/old/Orvanta", "/var/lib/orvanta/OrvantaSupport"});
  EXPECT_EQ(controller->sent, (std::vector<std::string>{"close", "settings",
                                                        "remove /opt/orvanta/old/Orvanta "
                                                        "/var/lib/orvanta/OrvantaSupport"}));
}

}  // namespace
}  // namespace orvanta
