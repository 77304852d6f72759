#include "client/ui/foundation/qt/key_translator.h"

#include <utility>

#include "client/framework/text/localized.h"

namespace orvanta {

KeyTranslator* KeyTranslator::makeLocalized(QObject* parent) {
  return new KeyTranslator(
      [](const QString& key) { return QString::fromStdString(localized(key.toStdString())); }, parent);
}

KeyTranslator* KeyTranslator::makeForTests(QObject* parent) {
  return new KeyTranslator([](const QString& key) { return QStringLiteral("T:") + key; }, parent);
}

KeyTranslator::KeyTranslator(Lookup lookup, QObject* parent)
    : QTranslator(parent), lookup_(std::move(lookup)) {}

QString KeyTranslator::translate(const char* context, const char* sourceText, const char*, int) const {
  if ((context != nullptr && *context != '\0') || sourceText == nullptr || *sourceText == '\0')
    return {};
  return lookup_(QString::fromUtf8(sourceText));
}

}  // namespace orvanta
