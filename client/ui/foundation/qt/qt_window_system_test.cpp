#include "client/ui/foundation/qt/qt_window_system.h"

#include <QGuiApplication>
#include <QWindow>

#include <memory>

#include <gtest/gtest.h>

#include "client/ui/foundation/qt/test_gui_application.h"
#include "tests/support/eventually.h"

namespace orvanta {
namespace {

TEST(QtWindowSystemTest, FramesConvertBetweenOrigins) {
  const QRect qt(100, 50, 400, 300);
  const RectF bottomLeft = QtWindowSystem::toBottomLeft(qt, 900);
  EXPECT_EQ(bottomLeft, (RectF{100, 550, 400, 300}));
  EXPECT_EQ(QtWindowSystem::fromBottomLeft(bottomLeft, 900), qt);
}

TEST(QtWindowSystemTest, RegistryOrderTitlesSizesAndPolicy) {
  test::guiApplication();
  QtWindowSystem system;
  auto main = std::make_unique<QWindow>();
  main->setTitle("Orvanta");
  auto curtain = std::make_unique<QWindow>();
  auto request = std::make_unique<QWindow>();
  request->setTitle("Request");
  const WindowId mainId = system.registerWindow(main.get());
  const WindowId curtainId = system.registerWindow(curtain.get(), true);
  const WindowId requestId = system.registerWindow(request.get());
  EXPECT_EQ(system.registerWindow(main.get()), mainId);
  EXPECT_EQ(system.windows(), (std::vector<WindowId>{mainId, curtainId, requestId}));
  EXPECT_EQ(system.title(mainId), "Orvanta");
  EXPECT_TRUE(system.isPanel(curtainId));

  // Resizing keeps what the interface asks for, in its own coordinates.
  main->setGeometry(100, 100, 400, 300);
  const RectF frame = system.frame(mainId);
  system.setFrame(mainId, {frame.x, frame.y - 100, 400, 400}, false);
  EXPECT_EQ(main->geometry(), QRect(100, 100, 400, 400));

  system.setStyleMask(mainId, WindowSystem::kStyleTitled);
  EXPECT_EQ(main->minimumSize(), main->maximumSize());
  system.setStyleMask(mainId, WindowSystem::kStyleTitled | WindowSystem::kStyleResizable);
  EXPECT_NE(main->minimumSize(), main->maximumSize());

  system.setActivationPolicy(ActivationPolicy::kAccessory);
  const auto type = [](QWindow& window) { return window.flags() & Qt::WindowType_Mask; };
  EXPECT_EQ(type(*main), Qt::Tool);
  EXPECT_EQ(type(*curtain), Qt::Window);
  system.setActivationPolicy(ActivationPolicy::kRegular);
  EXPECT_EQ(type(*main), Qt::Window);

  ASSERT_TRUE(system.visibleScreenFrame(mainId));
  request.reset();
  EXPECT_EQ(system.windows(), (std::vector<WindowId>{mainId, curtainId}));
  EXPECT_EQ(system.title(requestId), "");
}

}  // namespace
}  // namespace orvanta

namespace orvanta {
namespace {

TEST(QtWindowSystemTest, AnAnimatedFrameChangeOfAShownWindowGlidesAndEndsAtItsFixedSize) {
  test::guiApplication();
  QtWindowSystem system;
  QWindow window;
  window.setGeometry(100, 100, 400, 300);
  const WindowId id = system.registerWindow(&window);
  system.setStyleMask(id, WindowSystem::kStyleTitled);
  window.show();
  const RectF start = system.frame(id);
  const RectF target{start.x, start.y - 100, 500, 400};

  system.setFrame(id, target, true);
  EXPECT_EQ(window.geometry(), QRect(100, 100, 400, 300));  // not there at once
  const QRect expected(100, 100, 500, 400);
  bool between = false;
  test::eventually([&] {
    if (window.minimumSize() == QSize(500, 400))
      return true;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    between = between || (window.width() > 400 && window.width() < 500);
    return false;
  });
  EXPECT_EQ(window.geometry(), expected);
  EXPECT_TRUE(between);
  // Arrived, the window keeps its new size fixed.
  EXPECT_EQ(window.minimumSize(), QSize(500, 400));
  EXPECT_EQ(window.maximumSize(), QSize(500, 400));

  // A hidden window moves at once.
  window.hide();
  system.setFrame(id, start, true);
  EXPECT_EQ(window.geometry(), QRect(100, 100, 400, 300));
}

}  // namespace
}  // namespace orvanta
