#include "client/ui/foundation/qt/qml_warning_check.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/ui/foundation/qt/test_gui_application.h"

namespace orvanta {
namespace {

TEST(QmlWarningCheckTest, TellsTheEnginesWarningsAboutViewsFromOtherMessages) {
  const struct {
    const char* name;
    QtMsgType type;
    const char* file;
    const char* category;
    const char* text;
    bool qml;
  } cases[] = {
      {"a binding to a missing property", QtWarningMsg, "qrc:/qt/qml/Orvanta/Client/ClientView.qml",
       "default", "QML Binding: Property 'message' does not exist on PromptScreen.", true},
      {"the file only in the text", QtWarningMsg, nullptr, "default",
       "qrc:/x/ChatPane.qml:12:5: Unable to assign QJSValue to QObject*", true},
      {"console.warn of a view", QtWarningMsg, nullptr, "qml", "the chat pane has no model", true},
      {"a script error", QtCriticalMsg, nullptr, "js", "TypeError: Cannot read property 'x' of null", true},
      {"console.log of a view", QtDebugMsg, nullptr, "qml", "rows: 3", false},
      {"console.info of a view", QtInfoMsg, nullptr, "qml", "rows: 3", false},
      {"a warning of the toolkit outside QML", QtWarningMsg, "qxcbconnection.cpp", "qt.qpa.xcb",
       "XInput2 not available", false},
      {"a warning of this program's C++", QtWarningMsg, "chat_pane_model.cpp", "default", "no rows", false},
  };
  for (const auto& c : cases) {
    QMessageLogContext context(c.file, 1, nullptr, c.category);
    EXPECT_EQ(isQmlWarning(c.type, context, QString::fromUtf8(c.text)), c.qml) << c.name;
  }
}

// A view with a binding to a property its type lacks: the warning reaches the check, which names the view's
// file; a plain warning of C++ does not.
TEST(QmlWarningCheckTest, AViewsWarningReachesTheCheck) {
  test::guiApplication();
  std::vector<std::string> warnings;
  installQmlWarningCheck([&warnings](const std::string& warning) { warnings.push_back(warning); });

  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(
      "import QtQuick\nItem {\n    property var holder: Item {}\n"
      "    Binding { target: holder; property: \"noSuchProperty\"; value: 1 }\n}\n",
      QUrl(QStringLiteral("file:///views/BrokenView.qml")));
  std::unique_ptr<QObject> view(component.create());
  ASSERT_NE(view, nullptr) << component.errorString().toStdString();
  qWarning("a warning of C++ code");
  QCoreApplication::processEvents();

  // The test program's own check again: a QML warning fails the test.
  installQmlWarningCheck([](const std::string& warning) { ADD_FAILURE() << "QML warning: " << warning; });
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("BrokenView.qml"), std::string::npos) << warnings[0];
  EXPECT_NE(warnings[0].find("noSuchProperty"), std::string::npos) << warnings[0];
}

}  // namespace
}  // namespace orvanta
