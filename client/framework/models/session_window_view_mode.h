#pragma once

#include <string_view>

namespace orvanta {

// Layout of the session window.
enum class SessionWindowViewMode {
  defaultViewMode,
  // Spelled as the rest of the program spells it.
  onlyFileTrasfer,
};

constexpr std::string_view caseName(SessionWindowViewMode mode) {
  switch (mode) {
    case SessionWindowViewMode::defaultViewMode:
      return "defaultViewMode";
    case SessionWindowViewMode::onlyFileTrasfer:
      return "onlyFileTrasfer";
  }
  return "defaultViewMode";
}

}  // namespace orvanta
