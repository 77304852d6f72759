#pragma once

#include <QCoreApplication>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickView>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "client/ui/foundation/qt/foundation_engine.h"
#include "client/ui/foundation/qt/key_translator.h"
#include "client/ui/foundation/qt/qml_warning_check.h"

namespace orvanta::test {

// One offscreen GUI application for the whole test program, rendering with the software renderer and
// answering every text key with "T:" + key. A QML warning fails the test that caused it.
inline QGuiApplication& viewTestApplication() {
  static QGuiApplication* instance = [] {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_QUICK_BACKEND", "software", 1);
    static int argc = 1;
    static char name[] = "orvanta_ui_dialogs_views_tests";
    static char* argv[] = {name, nullptr};
    auto* application = new QGuiApplication(argc, argv);
    QCoreApplication::installTranslator(KeyTranslator::makeForTests(application));
    installQmlWarningCheck([](const std::string& warning) { ADD_FAILURE() << "QML warning: " << warning; });
    return application;
  }();
  return *instance;
}

inline bool processEventsUntil(const std::function<bool()>& done,
                               std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline)
      return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// A view of the Orvanta.Dialogs module in a window of its own, shown and active.
class ShownView {
 public:
  ShownView(const QString& type, const QVariantMap& properties, QSize size = {480, 400}) {
    viewTestApplication();
    setUpFoundationEngine(engine_);
    window_ = std::make_unique<QQuickView>(&engine_, nullptr);
    window_->setResizeMode(QQuickView::SizeRootObjectToView);
    auto* component = new QQmlComponent(&engine_, window_.get());
    component->setData(("import Orvanta.Dialogs\n" + type + " {}\n").toUtf8(), QUrl());
    QObject* content = component->createWithInitialProperties(properties);
    error_ = component->errorString();
    if (!content)
      return;
    // Sized before the content goes in: a view that sizes its window does so once it has one.
    window_->resize(size);
    window_->setContent(QUrl(), component, content);
    window_->show();
    window_->requestActivate();
    (void)QTest::qWaitForWindowExposed(window_.get());
    (void)QTest::qWaitForWindowActive(window_.get());
    QCoreApplication::processEvents();
  }

  QQuickItem* root() const { return window_->rootObject(); }
  QQuickView* window() const { return window_.get(); }
  const QString& error() const { return error_; }
  template <typename T = QQuickItem>
  T* child(const char* name) const {
    return root() ? root()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
  }
  QVariant property(const char* name) const { return root()->property(name); }

  void click(QQuickItem* item) const {
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    QCoreApplication::processEvents();
  }
  // A click on the point of `item` (its own coordinates).
  void clickAt(QQuickItem* item, QPointF point) const {
    QTest::mouseClick(window_.get(), Qt::LeftButton, Qt::NoModifier, item->mapToScene(point).toPoint());
    QCoreApplication::processEvents();
  }
  // The first point of a text item where its text has a link; (-1, -1) when it has none.
  static QPointF linkPoint(QQuickItem* text) {
    for (qreal y = 1; y < text->height(); y += 2)
      for (qreal x = 1; x < text->width(); x += 2) {
        QString link;
        QMetaObject::invokeMethod(text, "linkAt", Q_RETURN_ARG(QString, link), Q_ARG(qreal, x),
                                  Q_ARG(qreal, y));
        if (!link.isEmpty())
          return {x + 2, y + 2};
      }
    return {-1, -1};
  }
  void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
    QTest::keyClick(window_.get(), key, modifiers);
    QCoreApplication::processEvents();
  }
  void type(const QString& text) const {
    for (const QChar c : text)
      QTest::keyClick(window_.get(), c.toLatin1());
    QCoreApplication::processEvents();
  }

 private:
  QQmlEngine engine_;
  std::unique_ptr<QQuickView> window_;
  QString error_;
};

}  // namespace orvanta::test
