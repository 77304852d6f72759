#include "client/ui/statusbar/qt/key_text.h"

#include <QCoreApplication>
#include <QString>

namespace orvanta {

std::string keyText(std::string_view key) {
  const std::string id(key);
  return qtTrId(id.c_str()).toStdString();
}

}  // namespace orvanta
