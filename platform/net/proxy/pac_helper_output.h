#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform::net {

// One step of what the PAC helper wrote (pac_helper_protocol.h), read from the front of its output.
struct PacHelperRead {
  enum class Kind {
    incomplete,  // more output is needed
    lookup,      // `text` is a name to look up
    answer,      // `text` is FindProxyForURL's answer (only once the output has ended)
    broken,      // the helper broke the protocol; `text` says how
  };
  Kind kind = Kind::incomplete;
  std::string text;
  std::size_t consumed = 0;  // bytes of the output this step took
};

// `ended`: the helper closed its output, nothing more will come.
PacHelperRead readPacHelperOutput(std::string_view output, bool ended);

}  // namespace platform::net
