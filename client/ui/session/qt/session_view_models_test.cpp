#include "client/ui/session/qt/session_view_models.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <chrono>
#include <functional>
#include <memory>

#include <gtest/gtest.h>

#include "client/ui/session/qt/client_screen_model.h"
#include "client/ui/session/qt/session_ended_view_model.h"
#include "client/ui/session/qt/state_view_model.h"
#include "client/ui/session/qt/test_harness/session_test_loops.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;

QCoreApplication& application() {
  static int argc = 1;
  static char name[] = "orvanta_ui_session_qt_tests";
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

// Lets every queued delivery run.
void settle() {
  for (int i = 0; i < 5; ++i)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

class SessionViewModelsTest : public ::testing::Test {
 protected:
  SessionViewModelsTest() { application(); }

  SessionTestLoops loops;
  QObject owner;
};

TEST_F(SessionViewModelsTest, SessionEndedChoicesLeaveOnlyAsEventsAndComeBackWithTheModel) {
  loops.setSession(true, false, "https://recordings.example/page", 0, false, true);
  auto* viewModel = loops.viewModels()->sessionEndedViewModel(&owner);
  settle();
  EXPECT_TRUE(viewModel->hasRecording());
  EXPECT_EQ(viewModel->recordingStorageChoice(), 0);
  EXPECT_EQ(viewModel->recordingShareURL(), "https://recordings.example/page");
  EXPECT_TRUE(viewModel->deleteTransferredFiles());

  viewModel->setDeleteTransferredFiles(false);
  viewModel->setRecordingStorageChoice(1);
  viewModel->setDownloadRecordingCopy(true);
  ASSERT_TRUE(processEventsUntil([&] { return loops.sentEvents().size() == 3; }));
  EXPECT_EQ(loops.sentEvents(), (QStringList{"updateFileDeletePolicy(false)",
                                             "updateRecordingStorageChoice(deleteFromAgentStorage)",
                                             "updateDownloadRecordingCopy(true)"}));
  settle();
  // The loop has not kept anything.
  EXPECT_TRUE(viewModel->deleteTransferredFiles());
  EXPECT_EQ(viewModel->recordingStorageChoice(), 0);
  EXPECT_FALSE(viewModel->downloadRecordingCopy());

  loops.setEchoChoices(true);
  viewModel->setDeleteTransferredFiles(false);
  ASSERT_TRUE(processEventsUntil([&] { return !viewModel->deleteTransferredFiles(); }));
}

TEST_F(SessionViewModelsTest, StateViewModelPublishesOnlyRealChangesOfTheFocusChoice) {
  auto* viewModel = loops.viewModels()->stateViewModel(&owner);
  QSignalSpy changes(viewModel, &StateViewModel::focusOnChatChanged);
  settle();
  EXPECT_TRUE(viewModel->focusOnChat());
  EXPECT_EQ(changes.count(), 0);

  loops.setFocusOnChat(true);
  settle();
  EXPECT_EQ(changes.count(), 0);
  loops.setFocusOnChat(false);
  ASSERT_TRUE(processEventsUntil([&] { return changes.count() == 1; }));
  EXPECT_FALSE(viewModel->focusOnChat());

  viewModel->addFocusOnChatValue(true);
  ASSERT_TRUE(processEventsUntil([&] { return loops.sentEvents().size() == 1; }));
  EXPECT_EQ(loops.sentEvents().front(), "addFocusOnChatValue(true)");
}

TEST_F(SessionViewModelsTest, ClientScreenModelFollowsTheClientStateAndSendsTheUsersRequests) {
  loops.setClientState("discovering", 0, "424242");
  auto* model = loops.viewModels()->clientScreenModel(&owner);
  EXPECT_EQ(model->screen(), "progress");
  EXPECT_EQ(model->branch(), "discovering");
  EXPECT_EQ(model->sessionPin(), "424242");

  loops.setClientState("confirmEndSession", 0, "424242");
  ASSERT_TRUE(processEventsUntil([&] { return model->screen() == "session"; }));
  loops.setClientState("autoclosing", 15, "");
  ASSERT_TRUE(processEventsUntil([&] { return model->autoClosing(); }));
  EXPECT_EQ(model->screen(), "disconnected");
  EXPECT_EQ(model->autoCloseRemainingDuration(), 15);

  model->close();
  model->endSession();
  ASSERT_TRUE(processEventsUntil([&] { return loops.sentEvents().size() == 2; }));
  EXPECT_EQ(loops.sentEvents(), (QStringList{"close", "endSession"}));
}

TEST_F(SessionViewModelsTest, ScreensAskTheWindowForWhatTheyNeed) {
  loops.viewModels()->screenAppeared("session");
  loops.viewModels()->screenAppeared("sessionEnded");
  loops.viewModels()->screenAppeared("initial");
  EXPECT_EQ(loops.windowRequests(),
            (QStringList{"600x450 animated, resizable", "400x300, fixed", "keep, fixed"}));
}

TEST_F(SessionViewModelsTest, ReceivedFilesCountOnlyDownloadsOnDisk) {
  auto* fileTransfer = loops.viewModels()->fileTransferViewModel(&owner);
  loops.setReceivedFiles(3);
  ASSERT_TRUE(processEventsUntil([&] { return loops.viewModels()->downloadedFileCount(fileTransfer) == 3; }));
  loops.setReceivedFiles(0);
  ASSERT_TRUE(processEventsUntil([&] { return loops.viewModels()->downloadedFileCount(fileTransfer) == 0; }));
  EXPECT_EQ(loops.viewModels()->downloadedFileCount(nullptr), 0);
}

}  // namespace
}  // namespace orvanta
