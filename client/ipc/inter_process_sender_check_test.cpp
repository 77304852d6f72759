#include "client/ipc/inter_process_sender_check.h"

#include <map>

#include <gtest/gtest.h>

namespace orvanta {
namespace {

using N = InterProcessMessageName;
using platform::ipc::PeerCredentials;

constexpr uid_t kUser = 1000;
constexpr pid_t kLauncher = 300;
constexpr pid_t kInstalledAgent = 400;
constexpr pid_t kStranger = 500;

InterProcessSenderCheck clientCheck(pid_t launcher = kLauncher) {
  return InterProcessSenderCheck({kUser, true, std::filesystem::path("/opt/orvanta/OrvantaTarsel"),
                                  [launcher] { return launcher; },
                                  [](pid_t pid) -> std::optional<std::filesystem::path> {
                                    if (pid == kInstalledAgent)
                                      return "/opt/orvanta/OrvantaTarsel";
                                    if (pid == kStranger)
                                      return "/usr/bin/python3";
                                    return std::nullopt;
                                  },
                                  std::nullopt});
}

TEST(InterProcessSenderCheckTest, TheAgentsRequestsNeedTheAgentEverythingNeedsOurUser) {
  struct Case {
    const char* name;
    N message;
    std::optional<PeerCredentials> sender;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"the launcher", N::hideUIRequest, PeerCredentials{kUser, kLauncher}, true},
      {"the installed agent", N::sessionStateRequest, PeerCredentials{kUser, kInstalledAgent}, true},
      {"another process of ours", N::endSessionRequest, PeerCredentials{kUser, kStranger}, false},
      {"a process without readable executable", N::showUIRequest, PeerCredentials{kUser, 999}, false},
      {"the launcher as another user", N::hideUIRequest, PeerCredentials{kUser + 1, kLauncher}, false},
      {"a client message from another process of ours", N::userClosedMainWindow,
       PeerCredentials{kUser, kStranger}, true},
      {"a client message from another user", N::sessionEnded, PeerCredentials{0, kStranger}, false},
      {"an unknown sender", N::sessionEnded, std::nullopt, false},
  };
  auto check = clientCheck();
  for (const auto& [name, message, sender, accepted] : cases)
    EXPECT_EQ(!check.refusal(message, name, sender).has_value(), accepted) << name;
  EXPECT_EQ(check.refusal(N::endSessionRequest, ":1.50", PeerCredentials{kUser, kStranger}),
            "sent by process 500 of user 1000, which is not the agent");
  EXPECT_EQ(check.refusal(N::sessionEnded, ":1.51", PeerCredentials{0, kStranger}),
            "sent by process 500 of user 0, not by our user");
}

TEST(InterProcessSenderCheckTest, AnOrphanedClientTrustsNoParent) {
  // Once the launcher has gone we are adopted by init (or a subreaper), which must not pass as the agent.
  EXPECT_TRUE(clientCheck(1).refusal(N::hideUIRequest, ":1.1", PeerCredentials{kUser, 1}).has_value());
  EXPECT_TRUE(clientCheck(0).refusal(N::hideUIRequest, ":1.0", PeerCredentials{kUser, 0}).has_value());
}

TEST(InterProcessSenderCheckTest, TheAgentNeedsOnlyOurUser) {
  InterProcessSenderCheck check({kUser, false, std::nullopt, [] { return kLauncher; },
                                 [](pid_t) { return std::optional<std::filesystem::path>(); }, std::nullopt});
  EXPECT_FALSE(
      check.refusal(N::sessionStateResponse, ":1.60", PeerCredentials{kUser, kStranger}).has_value());
  EXPECT_FALSE(check.refusal(N::hideUIRequest, ":1.61", PeerCredentials{kUser, kStranger}).has_value());
  EXPECT_TRUE(
      check.refusal(N::sessionStateResponse, ":1.62", PeerCredentials{kUser + 1, kStranger}).has_value());
}

TEST(InterProcessSenderCheckTest, TheAgentTakesTheClientsMessagesOnlyFromTheConfiguredClient) {
  constexpr pid_t kClient = 600;
  InterProcessSenderCheck::Options options{kUser,
                                           false,
                                           std::nullopt,
                                           [] { return kLauncher; },
                                           [](pid_t pid) -> std::optional<std::filesystem::path> {
                                             if (pid == kClient)
                                               return "/opt/orvanta/Orvanta";
                                             if (pid == kStranger)
                                               return "/usr/bin/python3";
                                             return std::nullopt;
                                           },
                                           std::filesystem::path("/opt/orvanta/Orvanta")};
  InterProcessSenderCheck check(options);
  struct Case {
    const char* name;
    N message;
    std::optional<PeerCredentials> sender;
    bool accepted;
  };
  const std::vector<Case> cases = {
      {"the client", N::sessionStartCompletedStatus, PeerCredentials{kUser, kClient}, true},
      {"the client's answer", N::sessionStateResponse, PeerCredentials{kUser, kClient}, true},
      {"another process of ours", N::sessionStateResponse, PeerCredentials{kUser, kStranger}, false},
      {"another process, session ended", N::sessionEnded, PeerCredentials{kUser, kStranger}, false},
      {"an unreadable executable", N::userClosedMainWindow, PeerCredentials{kUser, 999}, false},
      {"the client as another user", N::sessionEnded, PeerCredentials{kUser + 1, kClient}, false},
      // The agent's own requests are not the client's to send; they pass on our user as before.
      {"an agent request", N::hideUIRequest, PeerCredentials{kUser, kStranger}, true},
  };
  for (const auto& [name, message, sender, accepted] : cases)
    EXPECT_EQ(!check.refusal(message, name, sender).has_value(), accepted) << name;
  EXPECT_EQ(check.refusal(N::sessionEnded, ":1.70", PeerCredentials{kUser, kStranger}),
            "sent by process 500 of user 1000, which is not the support client");
}

// A sender is what it was at its first message, for as long as its name is on the bus: a process that sends,
// then runs the agent's program (exec) or hands its connection to one that does, is still not the agent, and
// neither is a name whose process number the bus now gives to the agent. A name that left and came back as a
// new one is looked at anew.
TEST(InterProcessSenderCheckTest, ASenderIsJudgedByWhatItWasAtItsFirstMessage) {
  std::map<pid_t, std::filesystem::path> programs = {{kStranger, "/usr/bin/python3"}};
  auto check = InterProcessSenderCheck({kUser, true, std::filesystem::path("/opt/orvanta/OrvantaTarsel"),
                                        [] { return kLauncher; },
                                        [&programs](pid_t pid) -> std::optional<std::filesystem::path> {
                                          auto found = programs.find(pid);
                                          if (found == programs.end())
                                            return std::nullopt;
                                          return found->second;
                                        },
                                        std::nullopt});
  EXPECT_TRUE(check.refusal(N::hideUIRequest, ":1.9", PeerCredentials{kUser, kStranger}).has_value());
  programs[kStranger] = "/opt/orvanta/OrvantaTarsel";  // the same process now runs the agent's program
  EXPECT_TRUE(check.refusal(N::hideUIRequest, ":1.9", PeerCredentials{kUser, kStranger}).has_value());
  // The bus now names another process (a number given anew) for the same name.
  EXPECT_TRUE(check.refusal(N::hideUIRequest, ":1.9", PeerCredentials{kUser, kInstalledAgent}).has_value());
  EXPECT_TRUE(check.refusal(N::hideUIRequest, ":1.9", PeerCredentials{kUser, kLauncher}).has_value());
  // A name whose first message came from the agent stays the agent.
  programs[kInstalledAgent] = "/opt/orvanta/OrvantaTarsel";
  EXPECT_FALSE(check.refusal(N::hideUIRequest, ":1.10", PeerCredentials{kUser, kInstalledAgent}).has_value());
  programs[kInstalledAgent] = "/usr/bin/python3";
  EXPECT_FALSE(check.refusal(N::hideUIRequest, ":1.10", PeerCredentials{kUser, kInstalledAgent}).has_value());
  // Forgotten once it left: the same text as a name would be judged anew (the bus never gives it again).
  check.forget(":1.9");
  EXPECT_FALSE(check.refusal(N::hideUIRequest, ":1.9", PeerCredentials{kUser, kStranger}).has_value());
  // A copy of the check shares what was pinned.
  const auto copy = check;
  EXPECT_FALSE(copy.refusal(N::hideUIRequest, ":1.10", PeerCredentials{kUser, kInstalledAgent}).has_value());
}

}  // namespace
}  // namespace orvanta
