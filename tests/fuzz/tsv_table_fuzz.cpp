// A translation table file: load it, pick a language, look a key up.
#include "client/framework/text/internationalization_utility.h"
#include "tests/fuzz/fuzz_support.h"

using namespace orvanta;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::initialize();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const auto folder = fuzz::privateFolder() / "i18n";
  std::filesystem::create_directories(folder);
  fuzz::writeFile(folder / "table.tsv", fuzz::text(data, size));

  InternationalizationUtility texts({"table"}, "tsv", folder);
  auto languages = texts.supportedLanguages();
  texts.loadTranslations(languages.empty() ? "en" : languages.front());
  const auto& table = texts.tsvResources().front();
  if (table.data.size() > 2 && !table.data[2].empty())
    texts.translation(table.data[2][0]);
  texts.overrideTranslation("Consent", {{"en", "text"}, {"de", "Text"}}, std::string("en"));
  return 0;
}
