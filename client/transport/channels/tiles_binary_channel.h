#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "base/geometry.h"
#include "base/synchronized.h"
#include "client/media/media_types.h"
#include "client/transport/channels/channel.h"

namespace orvanta {

// Publishes the media bridge's batches of JPEG tiles, their images as binary attachments, and before a batch
// of a new frame size the new viewport and screen information. It acts on nothing it receives.
class TilesBinaryChannel final : public Channel, public std::enable_shared_from_this<TilesBinaryChannel> {
 public:
  static constexpr std::string_view className = "TilesBinaryChannel";

  using ScreenSize = SizeF;

  explicit TilesBinaryChannel(std::weak_ptr<ServiceProvider> services);

  // The frame size last published as the viewport.
  ScreenSize prevScreenSize() const { return prevScreenSize_.get(); }
  void setPrevScreenSize(ScreenSize size) { prevScreenSize_.set(size); }

  // Runs with the acknowledgement items of every published batch (["NO ACK"] on time-out): the state channel
  // keeps its window of sent-tile rates there.
  void setTilesAcknowledgedObserver(std::function<void(const Json& items)> observer) {
    tilesAcknowledged_.set(std::move(observer));
  }

  // The most bytes the connection may hold unwritten for another batch to go out: beyond it the service reads
  // slower than the tiles come, and every further batch would only wait, in memory, behind the others.
  static constexpr std::size_t kMostUnsentBytes = 4u << 20;

  // One batch of the media bridge with the frame's size. Called for one batch at a time. False when the batch
  // was dropped: the technician's picture then lacks it, and only a batch of every tile makes it whole again.
  bool sendTiles(std::vector<MediaTile> tiles, double width, double height);
  // Publishes a frame record: first the viewport and "dynamicStream" when its size is new, then its tiles.
  // Nothing goes out while the socket is not connected; a new size is kept only once it went out, so the
  // first batch after the next join publishes it. The tiles are dropped (false) while not connected or while
  // the connection holds more than `kMostUnsentBytes` unwritten.
  bool sendFrame(Json frame);

  // {"tiles": {"t<gx>x<gy>": {"id", "x", "y", "raw" (binary), "w", "h", "ts"}}, "dimensions": {"width",
  // "height"}}; a later tile of a grid position replaces an earlier one. The tiles' JPEG bytes move into it.
  static Json frameRecord(std::vector<MediaTile> tiles, double width, double height, int64_t timestamp);
  // {"width", "height", "ts": milliseconds since 1970 as decimal text with a fraction}.
  static Json viewportRecord(double width, double height, double nowMilliseconds);

 private:
  bool socketConnected() const;

  Synchronized<ScreenSize> prevScreenSize_;
  std::atomic<bool> dropping_{false};  // the last batch was dropped for the unwritten bytes
  Synchronized<std::function<void(const Json&)>> tilesAcknowledged_;
};

}  // namespace orvanta
