#include "platform/net/http_response_parser.h"

#include <gtest/gtest.h>

namespace platform::net {
namespace {

struct Outcome {
  bool ok = false;
  bool done = false;
  int status = 0;
  std::string body;
  int64_t length = -1;
  HttpHeaders headers;
};

// Feeds `answer` in pieces of `piece` bytes (all at once when 0), then ends the connection when `close`.
Outcome parse(const std::string& answer, std::size_t piece, bool close, bool bodyless = false) {
  HttpResponseParser parser(bodyless);
  Outcome outcome;
  outcome.ok = true;
  const auto sink = [&](const char* data, std::size_t size) {
    outcome.body.append(data, size);
    return true;
  };
  for (std::size_t at = 0; at < answer.size() && outcome.ok;) {
    const std::size_t size = piece == 0 ? answer.size() : std::min(piece, answer.size() - at);
    outcome.ok = parser.feed(std::string_view(answer).substr(at, size), sink);
    at += size;
  }
  if (outcome.ok && close)
    parser.finishAtClose();
  outcome.done = parser.done();
  outcome.status = parser.status();
  outcome.length = parser.contentLength();
  outcome.headers = parser.headers();
  return outcome;
}

// Every answer gives the same result whether it arrives whole, byte by byte or in odd pieces.
TEST(HttpResponseParserTest, AnswersAreFramedAlikeHoweverTheyArriveInPieces) {
  struct Case {
    const char* name;
    std::string answer;
    bool close;  // the server closes after the bytes
    bool bodyless;
    bool ok;
    bool done;
    int status;
    std::string body;
  } cases[] = {
      {"announced length, extra bytes ignored", "HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhelloEXTRA",
       false, false, true, true, 200, "hello"},
      {"empty body by length", "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n", false, false, true, true, 200,
       ""},
      {"chunked with extensions and trailers",
       "HTTP/1.1 201 Created\r\nTransfer-Encoding: chunked\r\n\r\n5;x=1\r\nhello\r\nA\r\n, world!!!\r\n"
       "0\r\nX-Sum: 1\r\n\r\n",
       false, false, true, true, 201, "hello, world!!!"},
      {"chunked ends only with its last chunk",
       "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n", true, false, true, false, 200,
       "abc"},
      {"chunked wins over a length",
       "HTTP/1.1 200 OK\r\nContent-Length: 99\r\nTransfer-Encoding: chunked\r\n\r\n"
       "2\r\nok\r\n0\r\n\r\n",
       false, false, true, true, 200, "ok"},
      {"interim answers are skipped",
       "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 103 Early\r\nLink: x\r\n\r\n"
       "HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\nno",
       false, false, true, true, 404, "no"},
      {"body runs to the close", "HTTP/1.0 200 OK\r\nX: y\r\n\r\nuntil the end", true, false, true, true, 200,
       "until the end"},
      {"bare line feeds", "HTTP/1.1 200 OK\nContent-Length: 2\n\nhi", false, false, true, true, 200, "hi"},
      {"no content", "HTTP/1.1 204 No Content\r\n\r\n", false, false, true, true, 204, ""},
      {"head request", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\n", false, true, true, true, 200, ""},
      {"cut short by the close", "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true, false, true, false,
       200, "abc"},
      {"closed inside the head", "HTTP/1.1 200 OK\r\nContent-Le", true, false, true, false, 0, ""},
      {"not http", "SSH-2.0-OpenSSH\r\n\r\n", false, false, false, false, 0, ""},
      {"status not a number", "HTTP/1.1 2x0 OK\r\n\r\n", false, false, false, false, 0, ""},
      {"header without a colon", "HTTP/1.1 200 OK\r\nbroken\r\n\r\n", false, false, false, false, 0, ""},
      {"folded header", "HTTP/1.1 200 OK\r\nX: a\r\n b\r\n\r\n", false, false, false, false, 0, ""},
      {"lengths disagree", "HTTP/1.1 200 OK\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\nabcd", false,
       false, false, false, 200, ""},
      {"length not a number", "HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n", false, false, false, false,
       200, ""},
      {"length too large", "HTTP/1.1 200 OK\r\nContent-Length: 99999999999999999999\r\n\r\n", false, false,
       false, false, 200, ""},
      {"chunk size not hex", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", false, false,
       false, false, 200, ""},
      {"chunk longer than announced", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n2\r\nabc\r\n",
       false, false, false, false, 200, "ab"},
      {"switching protocols", "HTTP/1.1 101 Switching Protocols\r\n\r\n", false, false, false, false, 0, ""},
  };
  for (const auto& c : cases) {
    for (std::size_t piece : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
      SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(piece));
      const Outcome outcome = parse(c.answer, piece, c.close, c.bodyless);
      EXPECT_EQ(outcome.ok, c.ok);
      EXPECT_EQ(outcome.done, c.done);
      EXPECT_EQ(outcome.status, c.status);
      EXPECT_EQ(outcome.body, c.body);
    }
  }
}

TEST(HttpResponseParserTest, HeadersAndLengthAreKept) {
  const Outcome outcome =
      parse("HTTP/1.1 200 OK\r\nContent-Type:  text/plain \r\ncontent-length: 4\r\n\r\nbody", 0, false);
  ASSERT_TRUE(outcome.done);
  EXPECT_EQ(outcome.length, 4);
  EXPECT_EQ(outcome.headers, (HttpHeaders{{"Content-Type", "text/plain"}, {"content-length", "4"}}));
}

// A head or a chunk line without end is refused once it passes its bound, not gathered for ever.
TEST(HttpResponseParserTest, EndlessLinesAreRefused) {
  for (const std::string& start : {std::string("HTTP/1.1 200 OK\r\nX: "),
                                   std::string("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n1")}) {
    HttpResponseParser parser;
    ASSERT_TRUE(parser.feed(start, nullptr));
    const std::string filler(4096, 'a');
    bool ok = true;
    for (int i = 0; i < 32 && ok; ++i)
      ok = parser.feed(filler, nullptr);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(parser.failed());
    EXPECT_FALSE(parser.error().empty());
  }
}

// The sink's refusal (a full disk, an answer over its bound) stops the parse at once.
TEST(HttpResponseParserTest, ASinkThatRefusesStopsTheParse) {
  HttpResponseParser parser;
  int pieces = 0;
  EXPECT_FALSE(parser.feed("HTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody", [&](const char*, std::size_t) {
    ++pieces;
    return false;
  }));
  EXPECT_EQ(pieces, 1);
  EXPECT_TRUE(parser.failed());
  EXPECT_FALSE(parser.feed("more", nullptr));
}

}  // namespace
}  // namespace platform::net
