// HTTP/1.1 answers as a server sends them to a file transfer, cut into pieces where the input says.
#include "platform/net/http_response_parser.h"
#include "tests/fuzz/fuzz_support.h"

#include <string>

using platform::net::HttpResponseParser;

namespace {

struct Result {
  bool ok = true;
  bool done = false;
  int status = 0;
  std::string body;
};

Result parse(std::string_view input, std::size_t piece) {
  HttpResponseParser parser;
  Result result;
  const auto sink = [&](const char* data, std::size_t size) {
    result.body.append(data, size);
    return true;
  };
  for (std::size_t at = 0; at < input.size() && result.ok; at += piece)
    result.ok = parser.feed(input.substr(at, piece), sink);
  if (result.ok)
    parser.finishAtClose();
  result.done = parser.done();
  result.status = parser.status();
  orvanta::fuzz::check(parser.bodyBytes() == static_cast<int64_t>(result.body.size()),
                       "the body count matches what the sink got");
  orvanta::fuzz::check(parser.contentLength() < 0 || !parser.done() ||
                           parser.bodyBytes() == parser.contentLength() || parser.status() == 204 ||
                           parser.status() == 304,
                       "an answer with a length ends after exactly that many bytes");
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  // The first byte chooses the size of the pieces; however they fall, the answer reads the same.
  const std::size_t piece = 1 + data[0] % 16;
  const auto input = orvanta::fuzz::text(data + 1, size - 1);
  const Result whole = parse(input, input.size() + 1);
  const Result pieces = parse(input, piece);
  orvanta::fuzz::check(whole.ok == pieces.ok && whole.done == pieces.done && whole.status == pieces.status &&
                           whole.body == pieces.body,
                       "an answer reads the same in pieces as whole");
  return 0;
}
