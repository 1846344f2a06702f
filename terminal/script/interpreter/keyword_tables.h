// The keyword tables of the command language in their stored form: custom resources of the program, each an entry
// count and entries of a length byte and the content. A table is loaded when it is first asked for and let go when the
// interpreter no longer needs it.
#pragma once

#include <string>
#include <string_view>

#include "base/bytes.h"
#include "terminal/common/hook.h"
#include "terminal/common/settings/setting_resources.h"

namespace terminal::ycl {

enum class KeywordTable {
  Separators,  // plain texts: empty, TAB, ESC, LF
  Commands,
  SetKeywords,
  Qualifiers,   // qualifiers, functions, conditions and operators
  TraceReport,  // plain texts
  Listing,      // plain texts of directory listings and setting descriptions
  TransferQualifiers,
  KeyNames,
  CommandNames,
  Count
};

constexpr unsigned kKeywordTableResourceType = 268;
constexpr unsigned kFirstKeywordTableResource = 256;
constexpr unsigned KeywordTableResource(KeywordTable table) {
  return kFirstKeywordTableResource + static_cast<unsigned>(table);
}

// Flags of the command keywords.
enum CommandKeywordFlag : int {
  kTransferCommand = 1,
  kUtilityCommand = 2,
  kCommandHelpTopic = 16,
  kShortForm = 64,
};

// Flags of the qualifiers and functions.
enum QualifierFlag : int {
  kStringFunction = 1,
  kFunctionWithArguments = 3,
  kFunctionOfSeveralArguments = 5,
  kFunctionOfSeveralForms = 9,
  kQualifierHelpTopic = 33,
  kOperator = 65,
};

// The content of a keyword entry: the id in two bytes, the flags and the help category, both stored plus 32, then
// the name; the SET keyword table stores its entries alike.
constexpr int kEntryHeaderBytes = 4;
constexpr int kEntryByteBias = kKeywordByteBias;

struct KeywordTableHooks {
  // The stored table of a resource name; empty when the program has none. While nothing is installed, as in programs
  // that carry no resources, the tables are encoded from the rows.
  Hook<base::ByteSpan(unsigned resourceName)> LoadResource;
  Hook<void()> Beep;
};
KeywordTableHooks& KeywordTableSource();

// The texts of directory listings and setting descriptions, entries of the listing table.
enum class ListingText {
  DirectoryOf,
  TotalOf,
  OneDirectory,
  Directories,
  OneFile,
  Files,
  Bytes,
  Directory,
  Comma,
  TwoBlanks,
  SetWord,
  IgnoredInSet,
  NotValidInValue,
  NotSaved,
  OpenBrace,
  Bar,
  CloseBrace,
  Dash,
  CharacterRange,
  TextRange,
  CloseAngle,
  Time,
  OnFunctionKey,
  NotValidInSet,
  NotRecommendedInSet,
  Synonym,
  Default,
  ZeroTime,
  Current
};
// Empty when the table cannot be loaded.
std::string GetListingText(ListingText text);
// A text of the event trace's report by its number; empty past the table's end.
std::string GetTraceReportText(int number);

// The content of entry n, NUL-terminated; none past the end, or, with a beep, when the table cannot be loaded. The
// pointer holds until the table is unloaded.
const char* GetKeywordEntry(KeywordTable table, int n);
// Loads the table; 0 when it cannot be loaded.
int KeywordCount(KeywordTable table);
void UnloadKeywordTable(KeywordTable table);
bool IsKeywordTableLoaded(KeywordTable table);

int GetTableNumber(const char* entry);
int GetEntryFlags(const char* entry);
std::string_view GetEntryName(const char* entry);

// The entry whose name is the text, byte for byte.
const char* FindKeywordExact(std::string_view text, KeywordTable table);
// The one entry whose name begins with the text; none when no entry or several do. The table is in alphabetical
// order, so the scan stops at the first entry past those that begin so.
const char* FindKeywordPrefix(std::string_view text, KeywordTable table);
// The id of the entry named by the word, its flags stored through `flags`; -1 and flags 0 when none is.
int FindKeyword(KeywordTable table, std::string_view word, int* flags);

// The stored form of the tables whose rows the language holds (separators, commands, qualifiers, the trace report's
// texts, listing texts, transfer qualifiers); empty for any other.
base::ByteVector EncodeKeywordTable(KeywordTable table);
// The resource script that carries them in the program.
std::string KeywordTablesScript();

}  // namespace terminal::ycl
