#pragma once

#include <QString>
#include <QTranslator>

#include <functional>

namespace orvanta {

// Answers `qsTrId("key")` in QML: views name their texts by the keys of the translation tables. Texts with a
// context (Qt's own, and `qsTr`) are left to other translators.
class KeyTranslator final : public QTranslator {
 public:
  using Lookup = std::function<QString(const QString& key)>;

  // The user's texts from the translation tables (the program).
  static KeyTranslator* makeLocalized(QObject* parent = nullptr);
  // "T:" + key, so tests assert texts exactly whatever the tables hold.
  static KeyTranslator* makeForTests(QObject* parent = nullptr);

  KeyTranslator(Lookup lookup, QObject* parent = nullptr);

  QString translate(const char* context,
                    const char* sourceText,
                    const char* disambiguation = nullptr,
                    int n = -1) const override;
  bool isEmpty() const override { return false; }

 private:
  Lookup lookup_;
};

}  // namespace orvanta
