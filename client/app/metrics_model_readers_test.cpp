#include "client/app/metrics_model_readers.h"

#include <gtest/gtest.h>

#include "client/app/fake_app_registry.h"

namespace orvanta {
namespace {

using Transport = TransportModel::StreamingTransportType;

TEST(MetricsModelReadersTest, ReadTheCurrentConsentPermissionAndStreamType) {
  struct Case {
    bool confirmConsent;
    bool hasRecordingPermissions;
    Transport transport;
    metrics::StreamType streamType;
  };
  const Case cases[] = {
      {true, true, Transport::webrtc, metrics::StreamType::webrtc},
      {false, true, Transport::socket, metrics::StreamType::socket},
      {true, false, Transport::notinited, metrics::StreamType::notinited},
      {false, false, Transport::webrtc, metrics::StreamType::webrtc},
  };
  test::FakeAppRegistry registry;
  const auto readers = programMetricsReaders(registry.registry);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.confirmConsent) + std::to_string(c.hasRecordingPermissions) +
                 std::string(TransportModel::rawValue(c.transport)));
    ClientModel client;
    client.confirmConsent = c.confirmConsent;
    registry.models->client->set(client);
    StreamingModel streaming;
    streaming.hasRecordingPermissions = c.hasRecordingPermissions;
    registry.models->streaming->set(streaming);
    TransportModel transport;
    transport.type = c.transport;
    registry.models->transport->set(transport);

    EXPECT_EQ(readers.confirmConsent(), c.confirmConsent);
    EXPECT_EQ(readers.hasRecordingPermissions(), c.hasRecordingPermissions);
    EXPECT_EQ(readers.streamType(), c.streamType);
  }
}

TEST(MetricsModelReadersTest, WithoutTheRegistryReadFalseFalseAndNotInited) {
  std::weak_ptr<Services> gone;
  {
    test::FakeAppRegistry registry;
    gone = registry.registry;
  }
  const auto readers = programMetricsReaders(gone);
  EXPECT_FALSE(readers.confirmConsent());
  EXPECT_FALSE(readers.hasRecordingPermissions());
  EXPECT_EQ(readers.streamType(), metrics::StreamType::notinited);
}

}  // namespace
}  // namespace orvanta
