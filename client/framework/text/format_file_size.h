#pragma once

#include <cstdint>
#include <string>

namespace orvanta {

// A byte count in decimal units (1000 bytes to the KB), in the largest of bytes, KB, MB and GB that the count
// is strictly above one of: "999 bytes", "1 KB", "1,000 KB", "1.5 MB", "2 GB". KB are whole, MB carry one
// fraction digit and GB two; `zeroPad` keeps trailing zeros ("10.0 MB"), otherwise they go ("10 MB").
std::string formatFileSize(std::int64_t bytes, bool zeroPad);

}  // namespace orvanta
