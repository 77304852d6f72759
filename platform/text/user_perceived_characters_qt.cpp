#include "platform/text/user_perceived_characters.h"

#include <QString>
#include <QTextBoundaryFinder>

namespace platform {

std::size_t userPerceivedCharacterCount(std::string_view utf8) {
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  std::size_t count = 0;
  while (finder.toNextBoundary() != -1)
    ++count;
  return count;
}

}  // namespace platform
