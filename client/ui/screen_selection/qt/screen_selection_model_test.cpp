#include "client/ui/screen_selection/qt/screen_selection_model.h"

#include <QCoreApplication>

#include <any>
#include <chrono>
#include <functional>
#include <typeindex>
#include <vector>

#include <gtest/gtest.h>

#include "client/framework/models/support_data.h"
#include "client/framework/observe/published.h"
#include "client/framework/qt/view_model_test_support.h"
#include "client/framework/registry/the_services.h"
#include "client/framework/services/controller_service.h"
#include "client/framework/services/data_provider_service.h"
#include "client/framework/services/event_dispatch_service.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;

QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "orvanta_ui_screen_selection_qt_tests";
  static char* argv[] = {name, nullptr};
  static QCoreApplication* instance = new QCoreApplication(argc, argv);
  return *instance;
}

using test::processEventsUntilDone;

template <typename M>
using Source = test::PublishedSource<M>;

class Models final : public DataProviderService {
 public:
  std::optional<AnyDataProvider> providerFor(std::type_index type, Request) override {
    if (type == typeid(StreamingModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<StreamingModel>>(streaming));
    if (type == typeid(SessionModel))
      return AnyDataProvider(std::static_pointer_cast<ProvidesData<SessionModel>>(session));
    return std::nullopt;
  }
  std::shared_ptr<Source<StreamingModel>> streaming = std::make_shared<Source<StreamingModel>>();
  std::shared_ptr<Source<SessionModel>> session = std::make_shared<Source<SessionModel>>();
};

using Dispatch = test::RecordingDispatch;

using Controllers = test::TestControllers<Models, Dispatch>;

StreamingDisplay display(uint32_t id, double x, double y) {
  StreamingDisplay d;
  d.id = id;
  d.frame = {x, y, 1000, 500};
  d.resolution = {1000, 500};
  return d;
}

class ScreenSelectionModelTest : public testing::Test {
 protected:
  ScreenSelectionModelTest() {
    application();
    ServiceFactories factories;
    factories.slot<ControllerService>() = [this] { return ServiceEntry<ControllerService>::of(controllers); };
    services = TheServices::create(factories);
  }
  ~ScreenSelectionModelTest() override { services->dispose(); }

  // Pictures every display but the one numbered 99, as the capture thread would: later, from elsewhere.
  ScreenSelectionModel::ScreenshotTaker taker() {
    return [this](std::vector<StreamingDisplay> displays,
                  std::function<void(std::map<uint32_t, ScreenSelectionModel::Picture>)> completion) {
      ++runs;
      std::map<uint32_t, ScreenSelectionModel::Picture> pictures;
      for (const auto& d : displays) {
        if (d.id != 99)
          pictures[d.id] = {QStringLiteral("data:image/png;base64,AA=="), QStringLiteral("DP-%1").arg(d.id)};
      }
      completion(std::move(pictures));
    };
  }

  void stream(std::vector<StreamingDisplay> displays, uint32_t current) {
    StreamingModel model;
    model.displays = std::move(displays);
    model.currentDisplayID = current;
    model.state.kind = StreamingModel::StreamingState::Kind::active;
    controllers->models->streaming->model.set(model);
  }

  std::vector<uint32_t> chosen() const {
    std::vector<uint32_t> ids;
    for (const auto& event : controllers->dispatch->sent) {
      if (const auto* typed = std::any_cast<StreamingUserEvent>(&event))
        ids.push_back(std::get<StreamingUserEvent::ScreenSelected>(typed->value).displayNumber);
    }
    return ids;
  }

  std::shared_ptr<Controllers> controllers = std::make_shared<Controllers>();
  std::shared_ptr<TheServices> services;
  int runs = 0;
};

TEST_F(ScreenSelectionModelTest, PicturesAreTakenWhenTheDisplaysChangeAndTilesFollowTheArrangement) {
  ScreenSelectionModel model(services, taker(), nullptr);
  stream({display(1, 0, 500), display(2, 0, 0), display(99, 1000, 0)}, 1);
  ASSERT_TRUE(processEventsUntilDone([&] { return model.screensLoaded(); }));
  EXPECT_EQ(runs, 1);
  EXPECT_EQ(model.selectedDisplay(), 1);

  // Bounds 2000 x 1000 into 1000 x 1000: scale 0.5, centred vertically by 250; the picture-less display has
  // no tile; display 2 sits above display 1.
  const auto tiles = model.tiles(1000, 1000);
  ASSERT_EQ(tiles.size(), 2);
  const auto lower = tiles[0].toMap();
  const auto upper = tiles[1].toMap();
  EXPECT_EQ(lower["name"].toString(), "DP-1");
  EXPECT_DOUBLE_EQ(lower["y"].toDouble(), 250 + 250);
  EXPECT_DOUBLE_EQ(upper["y"].toDouble(), 250);
  EXPECT_DOUBLE_EQ(upper["width"].toDouble(), 500);

  // Only a change of the list takes new pictures.
  stream({display(1, 0, 500), display(2, 0, 0), display(99, 1000, 0)}, 2);
  ASSERT_TRUE(processEventsUntilDone([&] { return model.selectedDisplay() == 2; }));
  EXPECT_EQ(runs, 1);
  stream({display(1, 0, 500)}, 1);
  ASSERT_TRUE(processEventsUntilDone([&] { return runs == 2; }));
}

TEST_F(ScreenSelectionModelTest, AChoiceIsSentOnlyForAnotherDisplayAndWhileTheUserMayChoose) {
  ScreenSelectionModel model(services, taker(), nullptr);
  stream({display(1, 0, 0), display(2, 1000, 0)}, 1);
  ASSERT_TRUE(processEventsUntilDone([&] { return model.selectedDisplay() == 1; }));
  EXPECT_FALSE(model.selectScreen(1));
  EXPECT_TRUE(model.selectScreen(2));
  EXPECT_EQ(chosen(), std::vector<uint32_t>{2});

  SessionModel session;
  session.sessionData.emplace();
  session.sessionData->config.emplace();
  session.sessionData->config->sessionfeatures = SupportData::Config::Sessionfeatures{};
  session.sessionData->config->sessionfeatures->select_screen_policy = SelectScreenPolicy::agent;
  controllers->models->session->model.set(session);
  ASSERT_TRUE(processEventsUntilDone([&] { return !model.userCanSelectScreen(); }));
  EXPECT_FALSE(model.selectScreen(2));
  EXPECT_EQ(chosen(), std::vector<uint32_t>{2});
}

}  // namespace
}  // namespace orvanta
