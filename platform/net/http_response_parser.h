#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/net/http_types.h"

namespace platform::net {

// Reads an HTTP/1.1 response as its bytes arrive: the status line and headers (interim 1xx answers skipped),
// then the body as framed by "Transfer-Encoding: chunked", "Content-Length" or the end of the connection.
// Body bytes are handed on as they come and never gathered here. Plain C++, for the streaming transfers of
// the network thread.
class HttpResponseParser {
 public:
  // Gets each piece of the body; false stops the parse (the caller's own failure, not the answer's).
  using BodySink = std::function<bool(const char* data, std::size_t size)>;

  static constexpr std::size_t kMaxHeadBytes = 64 * 1024;

  // `bodyless`: the request was a HEAD, whose answer has no body whatever its headers say.
  explicit HttpResponseParser(bool bodyless = false) : bodyless_(bodyless) {}

  // Takes the next bytes of the connection. False when the answer is malformed (error() says how) or the sink
  // stopped; bytes after the end of the answer are ignored.
  bool feed(std::string_view bytes, const BodySink& sink);
  // The connection ended: true when that completes the answer (a body that runs to the close).
  bool finishAtClose();

  bool headComplete() const { return state_ != State::head; }
  bool done() const { return state_ == State::done; }
  bool failed() const { return state_ == State::failed; }
  const std::string& error() const { return error_; }

  int status() const { return status_; }
  const HttpHeaders& headers() const { return headers_; }
  // The body's announced length, or -1 when it is chunked or runs to the close.
  int64_t contentLength() const { return contentLength_; }
  int64_t bodyBytes() const { return bodyBytes_; }

 private:
  enum class State { head, body, chunkSize, chunkData, chunkDataEnd, trailers, done, failed };
  enum class Framing { none, length, chunked, close };

  bool fail(std::string why);
  bool parseHead();
  bool takeLine(std::string_view& bytes, std::string& line, std::size_t limit);
  bool deliver(std::string_view& bytes, int64_t most, const BodySink& sink);

  bool bodyless_;
  State state_ = State::head;
  Framing framing_ = Framing::none;
  std::string error_;
  std::string pending_;  // an unfinished head or chunk line
  int status_ = 0;
  HttpHeaders headers_;
  int64_t contentLength_ = -1;
  int64_t left_ = 0;  // of the current chunk or of the announced length
  int64_t bodyBytes_ = 0;
  std::size_t trailerBytes_ = 0;
};

}  // namespace platform::net
