#pragma once

#include <string_view>

namespace platform::update {

// The default order of build versions: split at ".", "-" and "+", compared part by part; parts made of digits
// compare as numbers (so "10" follows "9"), others as text, and a number sorts after text; a version with
// more parts follows its prefix ("1.2.1" after "1.2"). Negative, zero or positive like strcmp.
int compareVersions(std::string_view left, std::string_view right);

}  // namespace platform::update
