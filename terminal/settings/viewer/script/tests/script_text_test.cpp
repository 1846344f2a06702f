#include "terminal/settings/viewer/script/script_text.h"

#include <gtest/gtest.h>

namespace terminal {
namespace {

struct QuoteCase {
  std::string_view text;
  ScriptForm form;
  std::string_view expected;
};

constexpr QuoteCase kQuoteCases[] = {
    {" \rx", ScriptForm::Basic, R"(" " & Chr$(vcCR) & "x")"},
    {" \rx", ScriptForm::CommandLanguage, R"(" " + CR + "x")"},
    {"", ScriptForm::Basic, R"("")"},
    {"", ScriptForm::CommandLanguage, ""},
    {"say \"hi\"", ScriptForm::Basic, R"("say ""hi""")"},
    {"\x1b[1m", ScriptForm::CommandLanguage, R"(ESC + "[1m")"},
    {"\x01\x02", ScriptForm::CommandLanguage, "Ctrl-A + Ctrl-B"},
    {"\x01\x02", ScriptForm::Basic, "Chr$(1) & Chr$(2)"},
    {"a\xe9", ScriptForm::Basic, R"("a" & Chr$(233))"},
    {"a\xe9", ScriptForm::CommandLanguage, "\"a\xe9\""},
    {"\x9b", ScriptForm::Basic, "Chr$(vcCSI)"},
    {"\x7f", ScriptForm::CommandLanguage, "DEL"},
};

TEST(QuoteScriptText, QuotesPrintableRunsAndNamesControlCharacters) {
  for (const auto& [text, form, expected] : kQuoteCases)
    EXPECT_EQ(QuoteScriptText(text, 100, form), expected) << "text of " << text.size() << " bytes";
}

TEST(QuoteScriptText, KeepsTheTextWhenTheExpressionDoesNotFit) {
  EXPECT_EQ(QuoteScriptText("a\rb", 8, ScriptForm::Basic), "a\rb");
  EXPECT_EQ(QuoteScriptText("a\rb", 15, ScriptForm::CommandLanguage), R"("a" + CR + "b")");
}

TEST(ControlCharacterName, NamesOnlyWhatCannotStandInQuotes) {
  EXPECT_FALSE(ControlCharacterName('A', ScriptForm::Basic));
  EXPECT_FALSE(ControlCharacterName(200, ScriptForm::CommandLanguage));
  EXPECT_EQ(ControlCharacterName(200, ScriptForm::Basic), "Chr$(200)");
  EXPECT_EQ(ControlCharacterName(0, ScriptForm::CommandLanguage), "NUL");
}

}  // namespace
}  // namespace terminal
