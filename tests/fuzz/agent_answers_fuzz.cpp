// Feeds arbitrary answers of the agent's back end through the agent's request service: the first byte picks the
// HTTP status and the request (group-key check, server time, secured session details), the rest is the body.
// Every answer must reach its completion exactly once, as a record or an error. The decoders also get the body
// directly.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <future>
#include <string_view>

#include "agent/service/agent_responses.h"
#include "agent/service/request_http_service.h"
#include "platform/net/fake_http_client.h"

namespace {

constexpr int kStatuses[] = {200, 201, 299, 300, 404, 500};

struct Fixture {
  std::shared_ptr<platform::net::FakeHttpClient> client = std::make_shared<platform::net::FakeHttpClient>();
  std::shared_ptr<orvanta::RequestSigner> signer = std::make_shared<orvanta::RequestSigner>(
      [] {
        return orvanta::ClientConfiguration::KeyPieces{"a0b1c2d3e4f5061728394a5b6c7d8e9f",
                                                       "13579bdf02468ace13579bdf02468ace"};
      },
      [] { return std::chrono::system_clock::time_point(std::chrono::hours(480000)); });
  tarsel::RequestHTTPService service{{client, signer, {}, {}, std::chrono::seconds(60), {}}};
};

Fixture& fixture() {
  static Fixture* instance = new Fixture();
  return *instance;
}

template <typename T>
void run(const tarsel::HTTPRequest& request, int status, std::string_view body) {
  auto& f = fixture();
  f.client->setResponder([status, body = std::string(body)](const platform::net::HttpRequest&) {
    return platform::net::HttpResponse{platform::net::HttpError::none, {}, status, {}, body};
  });
  std::promise<void> done;
  int calls = 0;
  f.service.send(request,
                 tarsel::RequestHTTPService::Completion<T>(
                     [&](std::optional<T> value, std::optional<orvanta::TransportError> error, auto) {
                       ++calls;
                       if (value.has_value() == error.has_value())
                         std::abort();
                       done.set_value();
                     }));
  done.get_future().wait();
  if (calls != 1)
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  const int status = kStatuses[data[0] % (sizeof kStatuses / sizeof kStatuses[0])];
  const std::string_view body(reinterpret_cast<const char*>(data + 1), size - 1);

  (void)tarsel::ValidateOrgKeyResponse::decode(body);
  (void)tarsel::GetServerTimeResponse::decode(body);
  (void)tarsel::GetSessionDetailsResponse::decode(body);
  (void)tarsel::UploadLogsResponse::decode(body);
  (void)tarsel::UnregisterDeviceResponse::decode(body);

  const std::string base = "https://api.test";
  switch ((data[0] / 8) % 3) {
    case 0:
      run<tarsel::ValidateOrgKeyResponse>(tarsel::ValidateOrgKeyRequest{"abc"}.http(base), status, body);
      break;
    case 1:
      run<tarsel::GetServerTimeResponse>(tarsel::GetServerTimeRequest{}.http(base), status, body);
      break;
    default:
      run<tarsel::GetSessionDetailsResponse>(
          tarsel::GetSessionDetailsRequest{"123"}.http(base, *fixture().signer), status, body);
      break;
  }
  return 0;
}
