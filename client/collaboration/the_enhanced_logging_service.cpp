#include "client/collaboration/the_enhanced_logging_service.h"

#include <utility>

#include "client/logging/logging.h"

namespace orvanta {
namespace {

ApplicationLogger& enhancedLoggingServiceLogger() {
  return Logging::shared().logger();
}

}  // namespace

TheEnhancedLoggingService::TheEnhancedLoggingService(std::shared_ptr<RecorderConnector> connector)
    : connector_(std::move(connector)) {}

void TheEnhancedLoggingService::setLifecycleDelegate(std::weak_ptr<RecorderLifecycleDelegate> delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = std::move(delegate);
}

std::shared_ptr<RecorderConnection> TheEnhancedLoggingService::connect() {
  std::lock_guard lock(mutex_);
  if (connection_) {
    enhancedLoggingServiceLogger().error(kLogComponent, "XPC Connection already allocated");
    return nullptr;
  }
  if (!connector_)
    return nullptr;
  // The interruption may come before connect() returns; it finds the connection by identity.
  auto holder = std::make_shared<std::weak_ptr<RecorderConnection>>();
  auto connection = connector_->connect([this, alive = std::weak_ptr<bool>(alive_), holder] {
    if (alive.lock())
      interrupted(*holder);
  });
  if (!connection) {
    enhancedLoggingServiceLogger().error(kLogComponent,
                                         "XPC Service failed to start: the recorder cannot be reached");
    return nullptr;
  }
  *holder = connection;
  connection_ = connection;
  return connection;
}

std::shared_ptr<RecorderConnection> TheEnhancedLoggingService::connection() const {
  std::lock_guard lock(mutex_);
  return connection_;
}

void TheEnhancedLoggingService::closeConnection() {
  std::shared_ptr<RecorderConnection> closing;
  {
    std::lock_guard lock(mutex_);
    closing = std::exchange(connection_, nullptr);
  }
  if (closing)
    closing->invalidate();
}

void TheEnhancedLoggingService::interrupted(const std::weak_ptr<RecorderConnection>& which) {
  enhancedLoggingServiceLogger().error(kLogComponent, "XPC Connection did interrupt");
  std::shared_ptr<RecorderConnection> dropped;
  std::shared_ptr<RecorderLifecycleDelegate> delegate;
  {
    std::lock_guard lock(mutex_);
    if (connection_ && connection_ == which.lock())
      dropped = std::exchange(connection_, nullptr);
    delegate = delegate_.lock();
  }
  if (dropped)
    dropped->invalidate();
  if (delegate)
    delegate->restartAfterInterruption();
}

void TheEnhancedLoggingService::subscribeForNewChunk(RecorderConnection::ChunkHandler handler) {
  // Written for every chunk, so not an error.
  enhancedLoggingServiceLogger().debug(kLogComponent, "Suubscribed for new chunk");
  if (auto current = connection())
    current->subscribeForNewChunk(std::move(handler));
}

void TheEnhancedLoggingService::logRemoteCommand(const std::string& cli,
                                                 const std::string& role,
                                                 const std::string& command,
                                                 const std::string& details) {
  if (auto current = connection())
    current->logRemoteCommand(cli, role, command, details);
}

}  // namespace orvanta
