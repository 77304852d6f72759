#pragma once

#include <memory>
#include <mutex>

#include "client/collaboration/enhanced_logging_service.h"
#include "client/collaboration/recorder_connection.h"
#include "client/framework/services/service_base.h"

namespace orvanta {

// Told when the recorder went away under the connection (after the service dropped it).
class RecorderLifecycleDelegate {
 public:
  virtual ~RecorderLifecycleDelegate() = default;
  virtual void restartAfterInterruption() = 0;
};

// The link to the activity recorder: at most one connection at a time. The connection is kept until the
// loop closes it or the recorder goes away; remote shell commands are recorded through it while it exists.
// Any thread.
class TheEnhancedLoggingService final : public ServiceBase, public EnhancedLoggingService {
 public:
  static constexpr const char* kLogComponent = "Enhanced Logging Service";

  explicit TheEnhancedLoggingService(std::shared_ptr<RecorderConnector> connector);

  void setLifecycleDelegate(std::weak_ptr<RecorderLifecycleDelegate> delegate);

  // A new connection, or none when one exists already ("XPC Connection already allocated") or the recorder
  // cannot be reached.
  std::shared_ptr<RecorderConnection> connect();
  std::shared_ptr<RecorderConnection> connection() const;
  // Closes and forgets the connection, if any.
  void closeConnection();
  // The recorder calls `handler` for its next chunk.
  void subscribeForNewChunk(RecorderConnection::ChunkHandler handler);

  void logRemoteCommand(const std::string& cli,
                        const std::string& role,
                        const std::string& command,
                        const std::string& details) override;

 private:
  void interrupted(const std::weak_ptr<RecorderConnection>& which);

  const std::shared_ptr<RecorderConnector> connector_;
  mutable std::mutex mutex_;
  std::shared_ptr<RecorderConnection> connection_;
  std::weak_ptr<RecorderLifecycleDelegate> delegate_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace orvanta
