#include "platform/net/http_response_parser.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "base/hex.h"

namespace platform::net {
namespace {

constexpr std::size_t kMaxChunkLine = 4096;

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
    text.remove_suffix(1);
  return text;
}

bool sameNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) {
             return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
           };
           return lower(x) == lower(y);
         });
}

bool isTokenChar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
    return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// A decimal length of at most 18 digits (so it fits in int64_t), nothing else.
bool parseLength(std::string_view text, int64_t& value) {
  if (text.empty() || text.size() > 18)
    return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return false;
    value = value * 10 + (c - '0');
  }
  return true;
}

}  // namespace

bool HttpResponseParser::fail(std::string why) {
  state_ = State::failed;
  error_ = std::move(why);
  pending_.clear();
  return false;
}

bool HttpResponseParser::takeLine(std::string_view& bytes, std::string& line, std::size_t limit) {
  const std::size_t end = bytes.find('\n');
  const std::size_t take = end == std::string_view::npos ? bytes.size() : end;
  if (pending_.size() + take > limit)
    return fail("a line of the answer is too long");
  pending_.append(bytes.data(), take);
  if (end == std::string_view::npos) {
    bytes = {};
    return false;
  }
  bytes.remove_prefix(end + 1);
  if (!pending_.empty() && pending_.back() == '\r')
    pending_.pop_back();
  line = std::move(pending_);
  pending_.clear();
  return true;
}

bool HttpResponseParser::parseHead() {
  // `pending_` holds the head without its closing empty line.
  std::string_view head = pending_;
  std::vector<std::string_view> lines;
  while (!head.empty()) {
    const std::size_t end = head.find('\n');
    std::string_view line = head.substr(0, end);
    if (!line.empty() && line.back() == '\r')
      line.remove_suffix(1);
    lines.push_back(line);
    head = end == std::string_view::npos ? std::string_view() : head.substr(end + 1);
  }
  if (lines.empty())
    return fail("the answer has no status line");
  const std::string_view statusLine = lines.front();
  if (statusLine.size() < 12 || statusLine.substr(0, 7) != "HTTP/1." || statusLine[7] < '0' ||
      statusLine[7] > '9' || statusLine[8] != ' ' || (statusLine.size() > 12 && statusLine[12] != ' '))
    return fail("the answer's status line is malformed");
  int status = 0;
  for (std::size_t i = 9; i < 12; ++i) {
    if (statusLine[i] < '0' || statusLine[i] > '9')
      return fail("the answer's status line is malformed");
    status = status * 10 + (statusLine[i] - '0');
  }
  if (status < 100)
    return fail("the answer's status line is malformed");
  HttpHeaders headers;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string_view line = lines[i];
    const std::size_t colon = line.find(':');
    if (colon == 0 || colon == std::string_view::npos)
      return fail("a header of the answer is malformed");
    const std::string_view name = line.substr(0, colon);
    if (!std::all_of(name.begin(), name.end(), isTokenChar))
      return fail("a header of the answer is malformed");
    headers.emplace_back(std::string(name), std::string(trimmed(line.substr(colon + 1))));
  }
  pending_.clear();
  if (status == 101)
    return fail("the server switched protocols");
  if (status < 200)
    return true;  // an interim answer: the real one follows

  status_ = status;
  headers_ = std::move(headers);
  bool chunked = false;
  bool encoded = false;
  bool haveLength = false;
  int64_t length = 0;
  for (const auto& [name, value] : headers_) {
    if (sameNoCase(name, "Transfer-Encoding")) {
      encoded = true;
      std::string_view codings = value;
      const std::size_t comma = codings.rfind(',');
      const std::string_view last =
          trimmed(comma == std::string_view::npos ? codings : codings.substr(comma + 1));
      chunked = sameNoCase(last, "chunked");
    } else if (sameNoCase(name, "Content-Length")) {
      std::string_view values = value;
      while (true) {
        const std::size_t comma = values.find(',');
        int64_t one = 0;
        if (!parseLength(trimmed(values.substr(0, comma)), one) || (haveLength && one != length))
          return fail("the answer's length is malformed");
        haveLength = true;
        length = one;
        if (comma == std::string_view::npos)
          break;
        values.remove_prefix(comma + 1);
      }
    }
  }
  if (bodyless_ || status == 204 || status == 304) {
    framing_ = Framing::none;
    state_ = State::done;
  } else if (encoded) {
    // A body whose last coding is not "chunked" runs to the end of the connection.
    framing_ = chunked ? Framing::chunked : Framing::close;
    state_ = chunked ? State::chunkSize : State::body;
  } else if (haveLength) {
    framing_ = Framing::length;
    contentLength_ = length;
    left_ = length;
    state_ = length == 0 ? State::done : State::body;
  } else {
    framing_ = Framing::close;
    state_ = State::body;
  }
  return true;
}

bool HttpResponseParser::deliver(std::string_view& bytes, int64_t most, const BodySink& sink) {
  const std::size_t take =
      most < 0 ? bytes.size()
               : static_cast<std::size_t>(std::min<int64_t>(most, static_cast<int64_t>(bytes.size())));
  if (take > 0 && sink && !sink(bytes.data(), take))
    return fail("the body could not be taken");
  bodyBytes_ += static_cast<int64_t>(take);
  if (most >= 0)
    left_ -= static_cast<int64_t>(take);
  bytes.remove_prefix(take);
  return true;
}

bool HttpResponseParser::feed(std::string_view bytes, const BodySink& sink) {
  std::string line;
  while (!bytes.empty()) {
    switch (state_) {
      case State::failed:
        return false;
      case State::done:
        return true;
      case State::head: {
        // The head ends at its first empty line; only bytes up to there are gathered.
        const std::size_t before = pending_.size();
        const std::size_t room = kMaxHeadBytes + 4 - std::min(kMaxHeadBytes + 4, before);
        pending_.append(bytes.data(), std::min(room, bytes.size()));
        std::size_t end = std::string::npos;
        std::size_t skip = 0;
        const std::size_t from = before > 3 ? before - 3 : 0;
        for (std::size_t i = from; i < pending_.size(); ++i) {
          if (pending_[i] != '\n')
            continue;
          if (i + 1 < pending_.size() && pending_[i + 1] == '\n') {
            end = i + 1;
            skip = 1;
            break;
          }
          if (i + 2 < pending_.size() && pending_[i + 1] == '\r' && pending_[i + 2] == '\n') {
            end = i + 1;
            skip = 2;
            break;
          }
        }
        if (end == std::string::npos) {
          if (pending_.size() > kMaxHeadBytes)
            return fail("the answer's head is too long");
          bytes = {};
          break;
        }
        if (end > kMaxHeadBytes)
          return fail("the answer's head is too long");
        const std::size_t consumed = end + skip - before;
        pending_.resize(end);
        bytes.remove_prefix(consumed);
        if (!parseHead())
          return false;
        break;
      }
      case State::body:
        if (!deliver(bytes, framing_ == Framing::length ? left_ : -1, sink))
          return false;
        if (framing_ == Framing::length && left_ == 0)
          state_ = State::done;
        break;
      case State::chunkSize: {
        if (!takeLine(bytes, line, kMaxChunkLine))
          return !failed();
        std::string_view text = line;
        const std::size_t extension = text.find(';');
        text = trimmed(text.substr(0, extension));
        if (text.empty() || text.size() > 15)
          return fail("a chunk size of the answer is malformed");
        int64_t size = 0;
        for (char c : text) {
          const int digit = orvanta::hexDigitValue(c);
          if (digit < 0)
            return fail("a chunk size of the answer is malformed");
          size = size * 16 + digit;
        }
        left_ = size;
        state_ = size == 0 ? State::trailers : State::chunkData;
        break;
      }
      case State::chunkData:
        if (!deliver(bytes, left_, sink))
          return false;
        if (left_ == 0)
          state_ = State::chunkDataEnd;
        break;
      case State::chunkDataEnd:
        if (!takeLine(bytes, line, 2))
          return !failed();
        if (!line.empty())
          return fail("a chunk of the answer is longer than announced");
        state_ = State::chunkSize;
        break;
      case State::trailers:
        if (!takeLine(bytes, line, kMaxChunkLine))
          return !failed();
        trailerBytes_ += line.size() + 2;
        if (trailerBytes_ > kMaxHeadBytes)
          return fail("the answer's trailers are too long");
        if (line.empty())
          state_ = State::done;
        break;
    }
  }
  return !failed();
}

bool HttpResponseParser::finishAtClose() {
  if (state_ == State::body && framing_ == Framing::close)
    state_ = State::done;
  return done();
}

}  // namespace platform::net
