// A request window's content, offscreen: the shared request view unless a layer above gives its own, that
// content's own properties, the fall-back when the given content cannot be built, and the answer reaching
// the handler in each case. (The Foundation plugin is imported once for this program, in
// view_screenshot_test.cpp.)

#include <QQmlEngine>
#include <QQuickItem>

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "client/ui/foundation/qt/foundation_engine.h"
#include "client/ui/foundation/qt/key_translator.h"
#include "client/ui/foundation/qt/qt_request_window_host.h"
#include "client/ui/foundation/qt/qt_window_system.h"
#include "client/ui/foundation/qt/test_gui_application.h"

namespace orvanta {
namespace {

constexpr const char* kOwnContent = R"(import QtQuick
Item {
    property string description
    property string dialogKind
    property bool defaultYes
    property string userName
    property real minimumWidth: 0
    signal answered(bool result, bool alwaysAllow)
})";

TEST(QtRequestWindowHostTest, TheWindowShowsTheGivenContentOrTheSharedViewAndAnswersFromEither) {
  test::guiApplication();
  // Texts read "T:" + key, so the shared view's yes label shows that it names its key.
  test::InstalledTranslator texts(KeyTranslator::makeForTests());
  ASSERT_TRUE(texts.installed());
  struct Case {
    const char* name;
    std::optional<QtRequestWindowHost::ContentSource> source;
    // A property only the expected content has, and its value.
    const char* property;
    QVariant value;
  } cases[] = {
      {"nothing given: the shared view", std::nullopt, "yesLabel", QVariant(QStringLiteral("T:ButtonYes"))},
      {"own content with its own property",
       QtRequestWindowHost::ContentSource{kOwnContent,
                                          [](const RequestNotification&, const RequestView& view) {
                                            return QVariantMap{{"minimumWidth", view.minDialogWidth}};
                                          }},
       "minimumWidth", QVariant(420.0)},
      {"content that cannot be built: the shared view",
       QtRequestWindowHost::ContentSource{"import Orvanta.NotInThisProgram\nMissingView {}\n",
                                          [](const RequestNotification&, const RequestView&) {
                                            return QVariantMap{{"alertType", 2}};
                                          }},
       "yesLabel", QVariant(QStringLiteral("T:ButtonYes"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QtWindowSystem windows;
    QQmlEngine engine;
    setUpFoundationEngine(engine);
    QtRequestWindowHost host(
        windows, engine, [] { return std::nullopt; }, nullptr);
    if (c.source)
      host.setContentSource(*c.source);
    std::vector<RequestAnswer> answers;
    host.setAnswerHandler([&](const RequestAnswer& answer) { answers.push_back(answer); });

    RequestNotification notification;
    notification.id = "N1";
    notification.dialog = RequestNotification::Dialog::kPermissionRequest;
    notification.description = "May I?";
    RequestView view;
    view.dialog = RequestNotification::Dialog::kPermissionRequest;
    view.minDialogWidth = 420;
    const WindowId id = host.open(notification, view, {480, 360});
    ASSERT_NE(host.view(id), nullptr);
    QQuickItem* content = host.view(id)->rootObject();
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->property("description").toString(), "May I?");
    EXPECT_EQ(content->property("dialogKind").toString(), "PermissionRequest");
    EXPECT_EQ(content->property(c.property), c.value);

    ASSERT_TRUE(QMetaObject::invokeMethod(content, "answered", Q_ARG(bool, true), Q_ARG(bool, true)));
    EXPECT_EQ(answers,
              (std::vector<RequestAnswer>{{RequestAnswer::Kind::kPermissionRequest, true, true, "N1"}}));
    host.close(id);
  }
}

// A dialog drawn with rounded corners has a window of that shape, on a desktop with a compositor or without
// one (there its see-through corners showed black); a square dialog keeps its whole window. The shape follows
// the window when the content makes it grow.
TEST(QtRequestWindowHostTest, TheWindowTakesTheShapeOfARoundedDialog) {
  test::guiApplication();
  struct Case {
    const char* name;
    const char* content;
    bool cornersCut;
  } cases[] = {
      {"rounded", R"(import QtQuick
Rectangle {
    property string description
    property string dialogKind
    property bool defaultYes
    property string userName
    property real wanted: 360
    radius: 13
    implicitWidth: 480
    implicitHeight: wanted
    signal answered(bool result, bool alwaysAllow)
})",
       true},
      {"rounded, made inside the content", R"(import QtQuick
Item {
    property string description
    property string dialogKind
    property bool defaultYes
    property string userName
    property real wanted: 360
    implicitWidth: 480
    implicitHeight: wanted
    signal answered(bool result, bool alwaysAllow)
    Item {
        anchors.fill: parent
        Rectangle {
            anchors.fill: parent
            radius: 13
        }
    }
})",
       true},
      {"square", R"(import QtQuick
Rectangle {
    property string description
    property string dialogKind
    property bool defaultYes
    property string userName
    property real wanted: 360
    implicitWidth: 480
    implicitHeight: wanted
    signal answered(bool result, bool alwaysAllow)
})",
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QtWindowSystem windows;
    QQmlEngine engine;
    setUpFoundationEngine(engine);
    QtRequestWindowHost host(
        windows, engine, [] { return std::nullopt; }, nullptr);
    host.setContentSource({c.content, {}});
    RequestNotification notification;
    notification.id = "N1";
    const WindowId id = host.open(notification, RequestView{}, {480, 360});
    QQuickView* window = host.view(id);
    ASSERT_NE(window, nullptr);
    const auto expectShape = [&](int width, int height) {
      ASSERT_EQ(window->size(), QSize(width, height));
      const QRegion mask = window->mask();
      if (!c.cornersCut) {
        EXPECT_TRUE(mask.isEmpty());
        return;
      }
      for (const QPoint corner :
           {QPoint(1, 1), QPoint(width - 2, 1), QPoint(1, height - 2), QPoint(width - 2, height - 2)})
        EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
      for (const QPoint inside : {QPoint(width / 2, 1), QPoint(1, height / 2), QPoint(width / 2, height - 2),
                                  QPoint(width - 2, height / 2)})
        EXPECT_TRUE(mask.contains(inside)) << inside.x() << "," << inside.y();
    };
    expectShape(480, 360);
    window->rootObject()->setProperty("wanted", 420);
    expectShape(480, 420);
    host.close(id);
  }
}

}  // namespace
}  // namespace orvanta
