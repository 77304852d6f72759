#include "client/ui/foundation/qt/qt_window_system.h"

#include <QGuiApplication>
#include <QWindow>

#include <memory>

#include <gtest/gtest.h>

#include "client/ui/foundation/qt/test_gui_application.h"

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
