#include "client/ipc/inter_process_message_name.h"

#include <gtest/gtest.h>

#include <string>

namespace orvanta {
namespace {

TEST(InterProcessMessageNameTest, EveryNameReadsBackAndOnlyExactNamesAreAccepted) {
  for (std::size_t i = 0; i < kInterProcessMessageNames.size(); ++i) {
    auto name = static_cast<InterProcessMessageName>(i);
    EXPECT_EQ(interProcessMessageNameFromRaw(rawValue(name)), name) << rawValue(name);
  }
  EXPECT_EQ(rawValue(InterProcessMessageName::sessionStartCompletedStatus), "sessionStartCompletedStatus");
  EXPECT_EQ(rawValue(InterProcessMessageName::userClosedMainWindow), "userClosedMainWindow");
  for (std::string text : {"", "SessionStateRequest", "sessionStateRequest ", "hideUI", "sessionEnded\n"})
    EXPECT_EQ(interProcessMessageNameFromRaw(text), std::nullopt) << text;
}

TEST(InterProcessMessageNameTest, TheAgentSendsTheRequestsTheClientSendsTheRest) {
  using N = InterProcessMessageName;
  for (auto name : {N::sessionStateRequest, N::sessionStartRequest, N::endSessionRequest, N::hideUIRequest,
                    N::showUIRequest, N::showFileTransferWindowRequest})
    EXPECT_TRUE(isSentByAgent(name)) << rawValue(name);
  for (auto name : {N::sessionStateResponse, N::sessionStartCompletedStatus, N::sessionEnded,
                    N::pkgUIModeRequest, N::userClosedMainWindow})
    EXPECT_FALSE(isSentByAgent(name)) << rawValue(name);
}

}  // namespace
}  // namespace orvanta
