#include "client/ui/foundation/qt/cursor_stack.h"

#include <QCursor>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include "client/ui/foundation/qt/test_gui_application.h"

namespace orvanta {
namespace {

TEST(CursorStackTest, PushesAndPopsTheOverrideCursor) {
  test::guiApplication();
  CursorStack stack(nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  stack.push();
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
  stack.push(Qt::IBeamCursor);
  stack.set(Qt::WaitCursor);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  EXPECT_EQ(stack.depth(), 2);
  stack.pop();
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
  stack.pop();
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  // A pop with nothing pushed leaves other override cursors alone.
  QGuiApplication::setOverrideCursor(QCursor(Qt::CrossCursor));
  stack.pop();
  stack.set(Qt::WaitCursor);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::CrossCursor);
  EXPECT_EQ(stack.depth(), 0);
  QGuiApplication::restoreOverrideCursor();
}

}  // namespace
}  // namespace orvanta
