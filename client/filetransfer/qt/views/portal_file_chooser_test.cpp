#include "client/filetransfer/qt/views/portal_file_chooser.h"

#include <unistd.h>

#include <chrono>
#include <future>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ipc/bus_value.h"
#include "platform/ipc/fake_bus.h"

namespace orvanta {
namespace {

using namespace std::chrono_literals;
using platform::ipc::BusValue;

// The desktop portal on a test bus: answers OpenFile with the request path and then, as the real one does
// once the user has chosen, sends the request's Response with `response` and `uris`.
struct Portal {
  Portal(const std::shared_ptr<platform::ipc::FakeBusHub>& hub,
         std::uint32_t response,
         std::vector<std::string> uris)
      : bus(hub->connect({getuid(), 100})) {
    bus->requestName(PortalFileChooser::kService);
    object = bus->exportObject(
        PortalFileChooser::kPath, PortalFileChooser::kInterface,
        [this, response, uris](const platform::ipc::IncomingCall& call) {
          std::string token;
          if (call.arguments.size() == 3) {
            title = call.arguments[1].asText();
            for (const auto& entry : call.arguments[2].children()) {
              if (entry.children()[0].asText() == "handle_token")
                token = entry.children()[1].children()[0].asText();
              if (entry.children()[0].asText() == "multiple")
                multiple = entry.children()[1].children()[0].asBoolean();
            }
          }
          const auto path = PortalFileChooser::requestPath(call.sender, token);
          std::vector<BusValue> list;
          for (const auto& uri : uris)
            list.push_back(BusValue::string(uri));
          bus->emitSignal(path, PortalFileChooser::kRequestInterface, "Response",
                          {BusValue::uint32(response),
                           BusValue::stringVariantDictionary({{"uris", BusValue::array("s", list)}})});
          return platform::ipc::MethodResult{{}, {}, {BusValue::objectPath(path)}};
        });
  }
  std::shared_ptr<platform::ipc::FakeBus> bus;
  std::unique_ptr<platform::ipc::BusRegistration> object;
  std::string title;
  bool multiple = false;
};

std::optional<std::vector<std::string>> choose(const std::shared_ptr<platform::ipc::Bus>& bus) {
  std::promise<std::optional<std::vector<std::string>>> chosen;
  auto future = chosen.get_future();
  PortalFileChooser(bus).chooseFiles("Upload", [&chosen](std::optional<std::vector<std::string>> uris) {
    chosen.set_value(std::move(uris));
  });
  EXPECT_EQ(future.wait_for(5s), std::future_status::ready);
  return future.get();
}

TEST(PortalFileChooserTest, ChosenFilesComeBackAsFileAddressesOnly) {
  auto hub = platform::ipc::FakeBusHub::make();
  Portal portal(hub, 0, {"file:///home/sam/a.txt", "https://example.com/x", "file:///home/sam/b%20c.pdf"});
  const auto client = hub->connect({getuid(), 200});
  EXPECT_EQ(
      choose(client),
      (std::optional(std::vector<std::string>{"file:///home/sam/a.txt", "file:///home/sam/b%20c.pdf"})));
  EXPECT_EQ(portal.title, "Upload");
  EXPECT_TRUE(portal.multiple);
}

// A cancel is the user's answer: no files. A chooser that cannot ask at all (none on the bus, no bus, one that
// fails) gives nothing, so that the caller shows a dialog of its own instead of doing nothing visible.
TEST(PortalFileChooserTest, CancelGivesNoFilesAndAMissingOrFailingChooserGivesNothing) {
  auto hub = platform::ipc::FakeBusHub::make();
  const auto first = hub->connect({getuid(), 200});
  const auto second = hub->connect({getuid(), 201});
  const auto third = hub->connect({getuid(), 202});
  {
    Portal cancelled(hub, 1, {"file:///home/sam/a.txt"});
    EXPECT_EQ(choose(first), std::optional(std::vector<std::string>{}));
    hub->drain();
  }
  {
    Portal failing(hub, 2, {"file:///home/sam/a.txt"});
    EXPECT_EQ(choose(third), std::nullopt);
    hub->drain();
  }
  EXPECT_EQ(choose(second), std::nullopt);
  EXPECT_EQ(choose(nullptr), std::nullopt);
  hub->drain();
}

TEST(PortalFileChooserTest, RequestPathNamesTheConnectionAndToken) {
  EXPECT_EQ(PortalFileChooser::requestPath(":1.42", "t1"), "/org/freedesktop/portal/desktop/request/1_42/t1");
}

}  // namespace
}  // namespace orvanta
