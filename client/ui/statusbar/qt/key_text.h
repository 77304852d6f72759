#pragma once

#include <string>
#include <string_view>

namespace orvanta {

// The user's text of a translation-table key through the application's translators, as the views' qsTrId
// finds it (the key itself when no translator knows it). Main thread.
std::string keyText(std::string_view key);

}  // namespace orvanta
