#include "client/filetransfer/qt/views/portal_file_chooser.h"

#include <atomic>
#include <chrono>
#include <mutex>

#include "client/logging/logging.h"
#include "platform/ipc/bus.h"
#include "platform/ipc/bus_value.h"

namespace orvanta {
namespace {

using platform::ipc::BusValue;

constexpr const char* kLogComponent = "File Transfer Service";

// One question to the portal: its answer subscription and the caller's completion, run at most once.
struct Pending {
  std::mutex lock;
  std::unique_ptr<platform::ipc::BusRegistration> subscription;
  PortalFileChooser::Done done;

  void finish(std::optional<std::vector<std::string>> uris) {
    PortalFileChooser::Done callback;
    std::unique_ptr<platform::ipc::BusRegistration> ending;
    {
      std::lock_guard<std::mutex> guard(lock);
      callback = std::move(done);
      done = nullptr;
      ending = std::move(subscription);
    }
    if (callback)
      callback(std::move(uris));
  }
};

// The "uris" of a response's results (a{sv} holding "as"); only "file:" addresses count.
std::vector<std::string> urisOf(const BusValue& results) {
  std::vector<std::string> uris;
  for (const auto& entry : results.children()) {
    if (entry.children().size() != 2 || !entry.children()[0].isText() ||
        entry.children()[0].asText() != "uris")
      continue;
    const BusValue* value = &entry.children()[1];
    if (value->type() == 'v' && !value->children().empty())
      value = &value->children()[0];
    for (const auto& uri : value->children()) {
      if (uri.isText() && uri.asText().rfind("file:", 0) == 0)
        uris.push_back(uri.asText());
    }
  }
  return uris;
}

std::string nextToken() {
  static std::atomic<unsigned> counter{0};
  return "orvanta_files_" + std::to_string(++counter);
}

}  // namespace

std::string PortalFileChooser::requestPath(const std::string& uniqueName, const std::string& token) {
  std::string sender = uniqueName.rfind(':', 0) == 0 ? uniqueName.substr(1) : uniqueName;
  for (auto& c : sender) {
    if (c == '.')
      c = '_';
  }
  return std::string(kPath) + "/request/" + sender + "/" + token;
}

void PortalFileChooser::chooseFiles(const std::string& title, Done done) {
  if (!bus_ || !bus_->connected()) {
    Logging::shared().logger().error(kLogComponent, "No session bus: the file chooser cannot be shown.");
    if (done)
      done(std::nullopt);
    return;
  }
  auto pending = std::make_shared<Pending>();
  pending->done = std::move(done);
  const std::string token = nextToken();
  const std::string path = requestPath(bus_->uniqueName(), token);

  auto subscription = bus_->subscribeSignal(
      // Holds the question until its answer; `finish` drops the subscription and with it this hold. The
      // buses call a copy of the handler, so dropping it from inside is safe.
      {path, kRequestInterface, "Response"}, [request = pending](const auto& signal) {
        // Response 0: chosen; 1: the user cancelled; anything else: the chooser could not ask.
        const auto& arguments = signal.arguments;
        const bool understood =
            signal.argumentsRead && arguments.size() == 2 && arguments[0].isUnsignedInteger();
        const auto response = understood ? arguments[0].asUnsigned() : 2;
        if (response == 0)
          request->finish(urisOf(arguments[1]));
        else if (response == 1)
          request->finish(std::vector<std::string>{});
        else {
          Logging::shared().logger().error(
              kLogComponent, "The file chooser failed (response " + std::to_string(response) + ").");
          request->finish(std::nullopt);
        }
      });
  {
    std::lock_guard<std::mutex> guard(pending->lock);
    pending->subscription = std::move(subscription);
  }

  platform::ipc::MethodCall call{
      kService,
      kPath,
      kInterface,
      "OpenFile",
      {BusValue::string(""), BusValue::string(title),
       BusValue::stringVariantDictionary(
           {{"handle_token", BusValue::string(token)}, {"multiple", BusValue::boolean(true)}})}};
  // The portal answers the call at once with the request's path; the choice comes later as its signal.
  bus_->callAsync(call, std::chrono::seconds(25), [pending](const platform::ipc::MethodResult& result) {
    if (result.ok())
      return;
    Logging::shared().logger().error(kLogComponent,
                                     "The file chooser could not be shown: " + result.errorName);
    pending->finish(std::nullopt);
  });
}

}  // namespace orvanta
