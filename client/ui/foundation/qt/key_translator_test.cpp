#include "client/ui/foundation/qt/key_translator.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include "client/framework/text/localized.h"
#include "client/ui/foundation/qt/test_gui_application.h"

namespace orvanta {
namespace {

TEST(KeyTranslatorTest, AnswersKeysWithoutContextOnly) {
  test::guiApplication();
  std::unique_ptr<KeyTranslator> translator(KeyTranslator::makeForTests());
  EXPECT_EQ(translator->translate(nullptr, "session.title"), "T:session.title");
  EXPECT_EQ(translator->translate("", "session.title"), "T:session.title");
  // Qt's own texts and qsTr carry a context: left to other translators.
  EXPECT_EQ(translator->translate("QPlatformTheme", "OK"), QString());
  EXPECT_EQ(translator->translate(nullptr, ""), QString());

  ASSERT_TRUE(QCoreApplication::installTranslator(translator.get()));
  EXPECT_EQ(qtTrId("home.welcome"), "T:home.welcome");
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "OK"), "OK");
  QCoreApplication::removeTranslator(translator.get());
}

TEST(KeyTranslatorTest, LocalizedTextsComeFromTheTranslationTables) {
  test::guiApplication();
  std::unique_ptr<KeyTranslator> translator(KeyTranslator::makeLocalized());
  const char* key = "no.such.key.in.any.table";
  EXPECT_EQ(translator->translate(nullptr, key), QString::fromStdString(localized(key)));
}

}  // namespace
}  // namespace orvanta
