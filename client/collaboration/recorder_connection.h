#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace orvanta {

// One chunk of recorded events as the recorder hands it over.
struct RecorderChunk {
  int64_t chunkId = 0;                         // 1 for the first chunk of a connection
  std::vector<nlohmann::ordered_json> events;  // in the recorder's key order
  bool isLast = false;
};

// One connection to the activity recorder, with its nine calls. Replies and chunks arrive on a thread of the
// connection's own; every call returns at once.
class RecorderConnection {
 public:
  using Reply = std::function<void(bool)>;
  using ChunkHandler = std::function<void(const RecorderChunk&)>;

  virtual ~RecorderConnection() = default;

  virtual void startLogging(const std::string& sessionId,
                            const std::vector<std::string>& urls,
                            const std::vector<std::string>& apps,
                            Reply reply) = 0;
  virtual void stopLogging(Reply reply) = 0;
  // The recorder calls the handler for its next chunk only.
  virtual void subscribeForNewChunk(ChunkHandler handler) = 0;
  virtual void markChunkSynced(int64_t chunkId, bool success) = 0;
  virtual void pause() = 0;
  virtual void resume() = 0;
  virtual void setSharedDisplay(uint32_t displayId) = 0;
  virtual void processEvent(bool isLocal,
                            uint64_t eventType,
                            double x,
                            double y,
                            int64_t marker,
                            const std::string& characters) = 0;
  virtual void logRemoteCommand(const std::string& cli,
                                const std::string& role,
                                const std::string& command,
                                const std::string& details) = 0;
  // Closes the connection; later calls do nothing and no handler runs any more.
  virtual void invalidate() = 0;
};

// Opens connections to the recorder (starting it when it does not run). `onInterrupted` runs when the
// recorder goes away under a connection. None when the recorder cannot be reached or is not the one this
// client trusts.
class RecorderConnector {
 public:
  virtual ~RecorderConnector() = default;
  virtual std::shared_ptr<RecorderConnection> connect(std::function<void()> onInterrupted) = 0;
};

}  // namespace orvanta
