#include "platform/net/proxy/pac_helper_output.h"

#include "platform/net/proxy/pac_helper_protocol.h"

namespace platform::net {

PacHelperRead readPacHelperOutput(std::string_view output, bool ended) {
  using Kind = PacHelperRead::Kind;
  if (output.empty())
    return ended ? PacHelperRead{Kind::broken, "no answer", 0} : PacHelperRead{};
  if (output.front() == '=') {
    if (!ended)
      return {};
    return {Kind::answer, std::string(output.substr(1)), output.size()};
  }
  if (output.front() != '?')
    return {Kind::broken, "output that is neither a look-up nor an answer", 0};
  const auto end = output.find('\n');
  if (end == std::string_view::npos) {
    if (output.size() > kPacMaximumLookupName + 1)
      return {Kind::broken, "a look-up longer than any host name", 0};
    return ended ? PacHelperRead{Kind::broken, "an unfinished look-up", 0} : PacHelperRead{};
  }
  const auto name = output.substr(1, end - 1);
  if (!isPacLookupName(name))
    return {Kind::broken, "a look-up of something that is no host name", 0};
  return {Kind::lookup, std::string(name), end + 1};
}

}  // namespace platform::net
