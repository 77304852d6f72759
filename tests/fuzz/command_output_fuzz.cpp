// Command output and the small files the run scripts and the root loop write (process ids, exit codes) come from
// processes we do not control. The first byte picks the kept size and the chunking; the rest is written to a
// file in pieces and followed by the bounded reader, whose text must stay valid UTF-8 and within its bound; the
// same bytes are also parsed as a decimal number.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "client/commandagent/command_files.h"
#include "client/commandagent/output_file_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  static std::filesystem::path folder = [] {
    std::string error;
    return orvanta::command_files::makePrivateFolder("orvanta-fuzz-", error).value_or("/tmp");
  }();
  const std::size_t halfCap = 1 + (data[0] & 0x0F);
  const std::size_t chunk = 1 + (data[0] >> 4);
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);

  (void)orvanta::command_files::parseDecimal(bytes);

  const auto file = folder / "output";
  std::ofstream(file, std::ios::trunc | std::ios::binary).flush();
  orvanta::OutputFileReader reader(file, halfCap);
  for (std::size_t at = 0; at < bytes.size(); at += chunk) {
    std::ofstream(file, std::ios::app | std::ios::binary) << bytes.substr(at, chunk);
    reader.poll();
    std::string text = reader.text();
    if (orvanta::validUTF8(text) != text)
      std::abort();
    // The kept text is the first halfCap bytes and the last halfCap of the rest, whatever the pieces were.
    const std::string_view written = bytes.substr(0, std::min(bytes.size(), at + chunk));
    const std::string_view rest = written.substr(std::min(halfCap, written.size()));
    const std::string_view tail = rest.substr(rest.size() > halfCap ? rest.size() - halfCap : 0);
    std::string expected = orvanta::validUTF8(written.substr(0, halfCap));
    if (tail.size() < rest.size()) {
      if (!expected.empty() && expected.back() != '\n')
        expected += '\n';
      expected += "[... " + std::to_string(rest.size() - tail.size()) + " bytes of output left out ...]\n";
    }
    expected += orvanta::validUTF8(tail);
    if (text != expected)
      std::abort();
    // Each kept byte may become a three-byte replacement; the marker line is short.
    if (text.size() > 3 * 2 * halfCap + 80)
      std::abort();
  }
  if (reader.totalBytes() != bytes.size())
    std::abort();
  return 0;
}
