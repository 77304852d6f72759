#pragma once

#include <sstream>
#include <string>
#include <vector>

namespace orvanta::test {

// The lines of a client's log file that carry a warning or an error the QML engine gave about one of its
// views ("<time>: [Qt] [W] qrc:/.../ChatPane.qml:85:5: ..."): each is a fault of a view, found in a real run.
inline std::vector<std::string> qmlWarningLines(const std::string& log) {
  std::vector<std::string> found;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    const bool toolkitWarning =
        line.find(": [Qt] [W] ") != std::string::npos || line.find(": [Qt] [E] ") != std::string::npos;
    if (toolkitWarning && line.find(".qml:") != std::string::npos)
      found.push_back(line);
  }
  return found;
}

}  // namespace orvanta::test
