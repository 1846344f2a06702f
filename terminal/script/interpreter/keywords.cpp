/*
 * Keeps the words and fixed texts of the language as rows, encodes them in the byte form of a
 * stored resource, and answers lookups from a decoded copy. A lookup goes through LoadTable, which
 * fills the table's slot on first use, from the LoadResource hook or, when none is set, from the
 * encoded rows. Later lookups reuse that slot. Pointers and views handed out point into the loaded
 * table, so they end with UnloadKeywordTable. KeywordTablesScript writes the same encoded bytes as
 * resource source, so both routes share one format.
 */
#include "terminal/script/interpreter/keywords.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>
#include <span>
#include <unordered_map>
#include <vector>

#include "base/byte_reader.h"
#include "base/byte_writer.h"
#include "terminal/script/eventtrace/format/trace_report.h"
#include "terminal/script/interpreter/keyword_tables.h"

namespace terminal::ycl {
namespace {

// A row whose id is a plain number. Two names may share an id to act as synonyms, as ALT and
// OPTION do with id 1.
struct KeywordRow {
  std::string_view name;
  // The transfer qualifier rows repeat the ids of the qualifier rows, for example 154 for PURGE in
  // both, so an id changed in one list has to change in the other.
  int id;
  int flags;
};

// A row that names its command by enumerator, so a renamed command fails to compile here. Encode
// turns the enumerator into the same kind of number that a KeywordRow holds.
struct CommandRow {
  std::string_view name;
  Command command;
  int flags;
};

// The command keywords in alphabetical order. Synonyms and short forms stand beside the keyword they stand for.
constexpr CommandRow kCommandRows[] = {
    {"ACCEPT", Command::Accept, 0},
    {"ACCEPTBOX", Command::AcceptBox, 0},
    {"ALERT", Command::Alert, 0},
    {"BACKGROUND", Command::Background, 0},
    {"BACKUP", Command::Backup, kUtilityCommand},
    {"BREAK", Command::Break, 0},
    {"C", Command::Chain, kShortForm},
    {"CALL", Command::Call, 0},
    {"CD", Command::ChangeDirectory, kShortForm},
    {"CHAIN", Command::Chain, 0},
    {"CHDIR", Command::ChangeDirectory, 0},
    {"CLOSE", Command::Close, 0},
    {"CLOSE-CONNECTION", Command::CloseConnection, 0},
    {"CONNECT", Command::Connect, 0},
    {"CONTINUE", Command::Continue, 0},
    {"COPY", Command::Copy, 0},
    {"COPYCLIP", Command::CopyClip, 0},
    {"DDE-ADVISE", Command::DdeAdvise, 0},
    {"DDE-EXECUTE", Command::DdeExecute, 0},
    {"DDE-INITIATE", Command::DdeInitiate, 0},
    {"DDE-POKE", Command::DdePoke, 0},
    {"DDE-REQUEST", Command::DdeRequest, 0},
    {"DDE-SERVER-TOPIC", Command::DdeServerTopic, 0},
    {"DDE-TERMINATE", Command::DdeTerminate, 0},
    {"DDE-TERMINATE-ALL", Command::DdeTerminateAll, 0},
    {"DDE-UNADVISE", Command::DdeUnadvise, 0},
    {"DEL", Command::Erase, kShortForm},
    {"DIALOG", Command::Dialog, 0},
    {"DIR", Command::Dir, kUtilityCommand},
    {"DISABLE", Command::Disable, 0},
    {"DISCONNECT", Command::Disconnect, 0},
    {"DISPLAY", Command::Display, 0},
    {"ELSE", Command::Else, 0},
    {"ENABLE", Command::Enable, 0},
    {"ENDIF", Command::EndIf, 0},
    {"ERASE", Command::Erase, 0},
    {"EXIT", Command::Exit, 0},
    {"FILEINFO", Command::FileInfo, 0},
    {"FINISH", Command::Finish, kTransferCommand},
    {"FOR", Command::For, 0},
    {"FOREGROUND", Command::Foreground, 0},
    {"GOSUB", Command::Gosub, 0},
    {"GOTO", Command::Goto, 0},
    {"H", Command::Help, kUtilityCommand | kShortForm},
    {"HARDEXIT", Command::Exit, kShortForm},
    {"HELP", Command::Help, kUtilityCommand},
    {"HOLD", Command::Hold, 0},
    {"IF", Command::If, 0},
    {"INVOKE", Command::Invoke, 0},
    {"KBYE", Command::KBye, kTransferCommand},
    {"KEYMAP", Command::Keymap, 0},
    {"KFINISH", Command::KFinish, kTransferCommand},
    {"KGET", Command::KGet, kTransferCommand},
    {"KR", Command::KReceive, kTransferCommand | kShortForm},
    {"KRECEIVE", Command::KReceive, kTransferCommand},
    {"KS", Command::KSend, kTransferCommand | kShortForm},
    {"KSEND", Command::KSend, kTransferCommand},
    {"KSERVER", Command::KServer, kTransferCommand},
    {"LDIR", Command::LongDir, kUtilityCommand | kShortForm},
    {"LET", Command::Let, 0},
    {"LOAD", Command::Load, 0},
    {"LOG", Command::Log, 0},
    {"LONGDIR", Command::LongDir, kUtilityCommand},
    {"MCLEAR", Command::MClear, 0},
    {"MEMCHECK", Command::MemCheck, kUtilityCommand},
    {"MESSAGEBOX", Command::Message, 0},
    {"MR", Command::Mr, kUtilityCommand},
    {"MSAVE", Command::MSave, 0},
    {"ON", Command::On, 0},
    {"OPEN", Command::Open, 0},
    {"P", Command::Print, kShortForm},
    {"PASTE", Command::Paste, 0},
    {"PRINT", Command::Print, 0},
    {"PROCESSTRACE", Command::ProcessTrace, kUtilityCommand},
    {"PS", Command::MSave, kShortForm},
    {"PTRANSMIT", Command::PTransmit, 0},
    {"Q", Command::Quiet, kShortForm},
    {"QUIET", Command::Quiet, 0},
    {"R", Command::Receive, kTransferCommand | kShortForm},
    {"READ", Command::Read, 0},
    {"READHOST", Command::ReadHost, 0},
    {"RECEIVE", Command::Receive, kTransferCommand},
    {"REN", Command::Rename, kShortForm},
    {"RENAME", Command::Rename, 0},
    {"RESETCOMM", Command::ResetComm, 0},
    {"RESTORE", Command::Restore, kUtilityCommand},
    {"RESUME-CONNECTION", Command::ResumeConnection, 0},
    {"RETURN", Command::Return, 0},
    {"RUN", Command::Invoke, kShortForm},
    {"S", Command::Send, kTransferCommand | kShortForm},
    {"SAVE", Command::Save, 0},
    {"SCANCODE", Command::ScanCode, 0},
    {"SEND", Command::Send, kTransferCommand},
    {"SERVER", Command::Server, kTransferCommand},
    {"SET", Command::Set, 0},
    {"SHELL", Command::Shell, 0},
    {"SHUTDOWN", Command::Shutdown, 0},
    {"SPEAK", Command::Speak, 0},
    {"STARTTRACE", Command::StartTrace, kUtilityCommand},
    {"STOP", Command::Stop, 0},
    {"STOPTRACE", Command::StopTrace, kUtilityCommand},
    {"SUSPEND-CONNECTION", Command::SuspendConnection, 0},
    {"T", Command::Type, kShortForm},
    {"TRANSFER", Command::Transfer, 0},
    {"TRANSMIT", Command::Transmit, 0},
    {"TYPE", Command::Type, 0},
    {"V", Command::Verify, kUtilityCommand | kShortForm},
    {"VERIFY", Command::Verify, kUtilityCommand},
    {"WAIT", Command::Wait, 0},
    {"WRITE", Command::Write, 0},
    {"WTRANSMIT", Command::WTransmit, 0},
    {"X", Command::Invoke, kShortForm},
    {"XR", Command::XReceive, kTransferCommand | kShortForm},
    {"XRECEIVE", Command::XReceive, kTransferCommand},
    {"XS", Command::XSend, kTransferCommand | kShortForm},
    {"XSEND", Command::XSend, kTransferCommand},
    {"ZR", Command::ZReceive, kTransferCommand | kShortForm},
    {"ZRECEIVE", Command::ZReceive, kTransferCommand},
    {"ZS", Command::ZSend, kTransferCommand | kShortForm},
    {"ZSEND", Command::ZSend, kTransferCommand},
};

// The qualifiers, functions, conditions and operators, in their stored order. Operators and help topics have no id;
// the help topics, in lower case, never match a word, which is read in upper case.
constexpr KeywordRow kQualifierRows[] = {
    {"ALT", 1, 0},
    {"OPTION", 1, 0},
    {"ALL", 2, 0},
    {"APPEND", 3, 0},
    {"AS", 4, 0},
    {"ASCII", 5, 0},
    {"ASK-USER", 6, 0},
    {"ATTRIBUTES-ONLY", 7, 0},
    {"BEFORE", 8, 0},
    {"BINARY", 9, 0},
    {"BUTTONS", 10, 0},
    {"CANCEL", 11, 0},
    {"CCTL", 12, 0},
    {"CHANGED", 13, 0},
    {"CLONE", 14, 0},
    {"COLUMN", 150, 0},
    {"COMMAND", 15, 0},
    {"COMMANDS", 16, 0},
    {"CONTINUE", 17, 0},
    {"COUNTED", 18, 0},
    {"CR-ONLY", 19, 0},
    {"CTRL", 20, 0},
    {"CONTROL", 20, 0},
    {"DATED", 21, 0},
    {"DEFAULT", 153, 0},
    {"DELETE", 22, 0},
    {"DIRECTORY", 23, 0},
    {"DISK", 24, 0},
    {"DISPLAY", 25, 0},
    {"EXCLUDE", 26, 0},
    {"EXIT", 27, 0},
    {"EXTENDED", 28, 0},
    {"FOR", 29, 0},
    {"FROM", 30, 0},
    {"FULL", 31, 0},
    {"IMAGE", 32, 0},
    {"IN", 34, 0},
    {"INPUT", 35, 0},
    {"KEEP", 33, 0},
    {"KEYMAP", 36, 0},
    {"LIMIT", 37, 0},
    {"MACROS", 38, 0},
    {"NOECHO", 39, 0},
    {"NONE", 40, 0},
    {"OFF", 41, 0},
    {"ON", 42, 0},
    {"OUTPUT", 43, 0},
    {"OVERWRITE", 44, 0},
    {"PAUSE", 45, 0},
    {"PHONETIC", 46, 0},
    {"PITCH", 47, 0},
    {"PRESERVE", 48, 0},
    {"PRINT", 49, 0},
    {"PRINTER", 50, 0},
    {"PROMPT", 51, 0},
    {"RATE", 52, 0},
    {"REC", 53, 0},
    {"REMOTE", 54, 0},
    {"RENAME", 55, 0},
    {"RESUME", 56, 0},
    {"ROBOT", 57, 0},
    {"SET ", 58, 0},
    {"SINCE", 59, 0},
    {"SKIP", 60, 0},
    {"SUBMIT", 61, 0},
    {"UPDATE", 62, 0},
    {"WITH-ATTRIBUTES", 63, 0},
    {"NORMAL", 64, 0},
    {"MINIMIZED", 65, 0},
    {"MAXIMIZED", 66, 0},
    {"MINNOACTIVE", 67, 0},
    {"BACKGROUND", 68, 0},
    {"EXCLUSIVE", 69, 0},
    {"NOWAIT", 70, 0},
    {"FULLSCREEN", 71, 0},
    {"SHIFT", 72, 0},
    {"SILENCE", 73, 0},
    {"STATUS", 74, 0},
    {"/D", 75, 0},
    {"/T", 76, 0},
    {"/S", 77, 0},
    {"H", 78, 0},
    {"/K", 79, 0},
    {"/L", 80, 0},
    {"/C", 81, 0},
    {"/P", 82, 0},
    {"/B", 83, 0},
    {"SYNTAX", 85, 0},
    {"TARZAN", 146, 0},
    {"TERMINATOR", 84, 0},
    {"TEXT", 152, 0},
    {"TO", 86, 0},
    {"UNTIL", 87, 0},
    {"USE-REMOTE", 88, 0},
    {"USING", 89, 0},
    {"VOLUMES", 90, 0},
    {"AND", 141, 0},
    {"$CODEPAGE", 91, kStringFunction},
    {"$CONFIG", 174, kStringFunction},
    {"$VANTOR", 175, kStringFunction},
    {"$CONNECTION", 92, kStringFunction},
    {"$CONNECTION-HANDLE", 93, kStringFunction},
    {"$DATE", 94, kStringFunction},
    {"DCD", 140, 0},
    {"$DIR", 101, kStringFunction},
    {"DISABLED", 160, 0},
    {"ENABLE", 161, 0},
    {"ENABLED", 162, 0},
    {"PROPERTIES", 172, 0},
    {"ENV", 145, kFunctionWithArguments},
    {"EOF", 136, 0},
    {"ERROR", 138, 0},
    {"ERROR-CODE", 134, 0},
    {"EXIST", 139, 0},
    {"FGD", 135, 0},
    {"$FILE", 102, kStringFunction},
    {"FIND", 133, 0},
    {"FOUND", 137, 0},
    {"$FULLFILE", 103, kStringFunction},
    {"FUNCTION", 163, 0},
    {"$LANGUAGE", 183, kStringFunction},
    {"LENGTH", 132, 0},
    {"LOWER", 105, kFunctionWithArguments},
    {"MATCH", 144, 0},
    {"TITLE", 117, 0},
    {"ICON", 118, 0},
    {"BUTTONS", 10, 0},
    {"BEEP", 119, 0},
    {"NOTE", 120, 0},
    {"CAUTION", 121, 0},
    {"STOP", 122, 0},
    {"QUESTION", 123, 0},
    {"OK", 124, 0},
    {"OK-CANCEL", 125, 0},
    {"YES-NO", 126, 0},
    {"YES-NO-CANCEL", 127, 0},
    {"RETRY-CANCEL", 128, 0},
    {"ABORT-RETRY-IGNORE", 129, 0},
    {"MID", 130, kFunctionOfSeveralArguments},
    {"$MODIFIED", 100, kStringFunction},
    {"NOT", 143, 0},
    {"OR", 142, 0},
    {"PACK", 107, kFunctionWithArguments},
    {"PACKTAB", 108, kFunctionWithArguments},
    {"BAUD", 109, 0},
    {"PARITY", 110, 0},
    {"PASSWORD", 111, 0},
    {"SESSION#", 112, 0},
    {"PORT", 113, 0},
    {"BREAK", 114, 0},
    {"NODE", 116, 0},
    {"DESTINATION", 115, 0},
    {"PURGE", 154, 0},
    {"ROW", 148, 0},
    {"SCOLUMN", 151, 0},
    {"$SECONDS", 97, kStringFunction},
    {"SROW", 149, 0},
    {"$TIME", 96, kStringFunction},
    {"TREE", 155, 0},
    {"TSR", 147, 0},
    {"UPPER", 106, kFunctionWithArguments},
    {"$WINDOW-HANDLE", 104, kStringFunction},
    {"SCREEN", 156, kFunctionOfSeveralForms},
    {"SCREENFIELD", 159, kFunctionOfSeveralArguments},
    {"SCREENFIND", 158, 0},
    {"SCREENRECT", 157, kFunctionOfSeveralForms},
    {"VALUE", 131, kFunctionWithArguments},
    {"MENUS", 176, 0},
    {"TROUBLESHOOTING", 177, 0},
    {"EVENTS", 178, 0},
    {"MODES", 179, 0},
    {"COVER", 180, 0},
    {"MINIMAL", 181, 0},
    {"TIME", 182, 0},
    {"YCL", 164, 0},
    {"YCL-HOST", 165, 0},
    {"YCL-LOCAL", 166, 0},
    {"TRACING", 167, 0},
    {"TRANSFERS", 168, 0},
    {"SETUP", 169, 0},
    {"SETUP-COLOR", 170, 0},
    {"HOST-DIRECTORY", 171, 0},
    {"SAVE-PASSWORDS", 173, 0},
    {"$NATIVE-OS", 184, kStringFunction},
    {"&", 0, kOperator},
    {"$", 0, kOperator},
    {"+", 0, kOperator},
    {"-", 0, kOperator},
    {"*", 0, kOperator},
    {"/", 0, kOperator},
    {"()", 0, kOperator},
    {"=", 0, kOperator},
    {">", 0, kOperator},
    {"<", 0, kOperator},
    {">=", 0, kOperator},
    {"<=", 0, kOperator},
    {"<>", 0, kOperator},
    {"filespec", 0, kQualifierHelpTopic},
    {"path", 0, kQualifierHelpTopic},
    {"string", 0, kQualifierHelpTopic},
    {"time", 0, kQualifierHelpTopic},
    {"variable", 0, kQualifierHelpTopic},
    {"wildcards", 0, kQualifierHelpTopic},
};

// The qualifiers of the transfer commands in their stored order: alphabetical, with ASK-USER, which came later, at
// the end. A prefix search relies on that order.
constexpr KeywordRow kTransferQualifierRows[] = {
    {"APPEND", 3, 0},  {"ASCII", 5, 0},    {"ATTRIBUTES-ONLY", 7, 0}, {"BEFORE", 8, 0},     {"BINARY", 9, 0},
    {"CCTL", 12, 0},   {"COUNTED", 18, 0}, {"DATED", 21, 0},          {"DELETE", 22, 0},    {"EXCLUDE", 26, 0},
    {"FROM", 30, 0},   {"IMAGE", 32, 0},   {"KEEP", 33, 0},           {"OVERWRITE", 44, 0}, {"PRINT", 49, 0},
    {"PURGE", 154, 0}, {"REC", 53, 0},     {"RENAME", 55, 0},         {"SINCE", 59, 0},     {"SKIP", 60, 0},
    {"SUBMIT", 61, 0}, {"TO", 86, 0},      {"UPDATE", 62, 0},         {"USING", 89, 0},     {"WITH-ATTRIBUTES", 63, 0},
    {"ASK-USER", 6, 0}};

// The texts that separate the parts of what a statement writes, by their place: none, a tab, an escape and a line
// feed.
constexpr std::string_view kSeparatorTexts[] = {"", "\t", "\x1B", "\n"};

// The texts of directory listings and setting descriptions, by ListingText.
constexpr std::string_view kListingTexts[] = {"Directory of ",
                                              "Total of ",
                                              " directory",
                                              " directories",
                                              " file",
                                              " files",
                                              " bytes",
                                              "Directory",
                                              ", ",
                                              "  ",
                                              "SET ",
                                              "Ignored in SET command, ",
                                              "Not valid in VALUE, ",
                                              "Not Saved",
                                              "{",
                                              " | ",
                                              "}",
                                              "-",
                                              "<character, ",
                                              "<text, max len = ",
                                              ">",
                                              "<time>",
                                              "On Function Key, ",
                                              "Not valid in SET command, ",
                                              "Not recommended in SET command, ",
                                              "Synonym: ",
                                              "Default: ",
                                              "0:0:0",
                                              "Current: "};
// ListingText values index these texts directly. A text added or removed without its enumerator
// would shift the later ones, and this check stops the build when the two lengths differ.
static_assert(std::size(kListingTexts) == static_cast<size_t>(ListingText::Current) + 1);

// The order is checked on the names alone. Exact lookups go through a hash map and do not need it,
// but the entry numbers that GetKeywordEntry takes follow it.
static_assert(std::ranges::is_sorted(kCommandRows, {}, &CommandRow::name));
// The last row, ASK-USER, is left out of the check because it stands outside the alphabetical run.
// Another late addition placed after it would make this check cover ASK-USER and fail.
static_assert(std::ranges::is_sorted(std::span(kTransferQualifierRows).first(std::size(kTransferQualifierRows) - 1), {},
                                     &KeywordRow::name));

// One slot for each table value below Count, so a value has to be compared with Count before it is
// used as an index.
constexpr size_t kTableCount = static_cast<size_t>(KeywordTable::Count);
constexpr size_t kWordsPerLine = 12;

// A loaded table: its entries, each the content of a stored entry, and the first entry of each name, since every
// word of a statement is looked up. The names view the entries, which stay where they are once decoded: the table is
// only ever moved whole.
struct LoadedTable {
  // A keyword entry holds its header bytes followed by the name; an entry of a text table holds
  // just the text. The length byte of the stored form is not kept.
  std::vector<std::string> entries;
  // Maps a name to its index in entries. The keys may point into the string objects themselves,
  // where short strings keep their characters, so entries must not grow, shrink or be copied apart
  // from this map after it is filled.
  std::unordered_map<std::string_view, size_t> byName;

  size_t size() const { return entries.size(); }
  // Does no range check; GetKeywordEntry tests the number before it comes here.
  const std::string& operator[](size_t n) const { return entries[n]; }
  auto begin() const { return entries.begin(); }
  auto end() const { return entries.end(); }
};

// Holds the loaded tables for the whole program. An empty slot means that the table is not loaded,
// either because nothing has asked for it yet, because it was unloaded, or because loading failed.
std::array<std::optional<LoadedTable>, kTableCount>& LoadedTables() {
  static std::array<std::optional<LoadedTable>, kTableCount> tables;
  return tables;
}

// Writes one length byte, then two bytes for the id, one for the flags, one for the help category,
// and the name. The length counts the header and the name but not itself, and has to fit in one
// byte.
void WriteEntry(base::ByteWriter& out, std::string_view name, int id, int flags) {
  out.U8(static_cast<std::uint8_t>(kEntryHeaderBytes + name.size()));
  // The id is split into quotient and remainder by kTableNumberBase, high part first, and each
  // part is raised by the bias. GetEntryFlags takes the same bias off the flags again, so writer
  // and readers must change together.
  out.U8(static_cast<std::uint8_t>(id / kTableNumberBase + kEntryByteBias));
  out.U8(static_cast<std::uint8_t>(id % kTableNumberBase + kEntryByteBias));
  out.U8(static_cast<std::uint8_t>(flags + kEntryByteBias));
  out.U8(kEntryByteBias);  // help category
  out.Text(name);
}

// Writes the row count in 16 bits and then each row in its given order, which becomes the entry
// number after decoding. The id callable lets both row types share this code, as one stores an int
// and the other a Command.
template <class Row, class Id>
base::ByteVector Encode(std::span<const Row> rows, Id id) {
  base::ByteWriter out;
  out.U16(static_cast<std::uint16_t>(rows.size()));
  for (const Row& row : rows) WriteEntry(out, row.name, id(row), row.flags);
  return out.Take();
}

// Entries that run past the end of the resource are not taken; a table without entries cannot be used.
std::optional<LoadedTable> Decode(base::ByteSpan stored) {
  base::ByteReader in(stored);
  const int count = in.U16();
  LoadedTable table;
  // Room for every entry is taken up front, which saves moving the strings while they are added.
  // The name map is still filled in a second pass, once no string can move any more.
  table.entries.reserve(count);
  for (int n = 0; n < count; ++n) {
    const std::string_view content = in.Text(in.U8());
    // One entry that cannot be read in full rejects the whole table, so a caller gets either the
    // complete table or none.
    if (!in) return std::nullopt;
    table.entries.emplace_back(content);
  }
  // The check in the loop runs only after an entry is read. This one covers a count that could not
  // be read itself and left the loop with nothing to do.
  if (!in) return std::nullopt;
  for (size_t n = 0; n < table.entries.size(); ++n) {
    const std::string_view entry = table.entries[n];
    // Entries shorter than a header are texts without a name, and substr would throw on them.
    // emplace keeps the first of two equal names: BUTTONS stands twice among the qualifiers, and a
    // lookup gives the earlier entry.
    if (entry.size() >= kEntryHeaderBytes) table.byName.emplace(entry.substr(kEntryHeaderBytes), n);
  }
  return table;
}

// Returns the table, loading it if its slot is empty, or null for a value out of range or a failed
// load. A failure is not remembered, so the next lookup tries again and beeps again. The pointer
// stays good until the slot is reset.
LoadedTable* LoadTable(KeywordTable table) {
  if (table >= KeywordTable::Count) return nullptr;
  std::optional<LoadedTable>& slot = LoadedTables()[static_cast<size_t>(table)];
  if (slot) return &*slot;
  KeywordTableHooks& source = KeywordTableSource();
  // With the hook set, its result is decisive: when it cannot be decoded, the built-in rows are
  // not tried in its place.
  if (source.LoadResource) {
    slot = Decode(source.LoadResource(KeywordTableResource(table)));
  } else {
    const base::ByteVector built = EncodeKeywordTable(table);
    // An empty result means that EncodeKeywordTable has no rows for this value. The slot then
    // stays empty and the call ends in the beep below.
    if (!built.empty()) slot = Decode(built);
  }
  if (slot) return &*slot;
  source.Beep();
  return nullptr;
}

// Writes the count and then each text behind a single length byte, with no header. Such entries
// are meant to be read by number; reading an id, flags or a name from them would take characters
// of the text for a header. A text can have at most 255 bytes.
base::ByteVector EncodeTexts(std::span<const std::string_view> texts) {
  base::ByteWriter out;
  out.U16(static_cast<std::uint16_t>(texts.size()));
  for (const std::string_view text : texts) out.U8(static_cast<std::uint8_t>(text.size())).Text(text);
  return out.Take();
}

bool IsKeywordEntry(const std::string& entry) { return entry.size() >= kEntryHeaderBytes; }

}  // namespace

// Gives the one set of hooks by reference, so that a caller can replace them. A change has no
// effect on a table that is already loaded until it is unloaded. Being constant-initialized, the
// hooks can also be used while other static objects are being set up.
KeywordTableHooks& KeywordTableSource() {
  static constinit KeywordTableHooks hooks;
  return hooks;
}

// Gives the whole entry including any header, or null when the number is negative, past the end,
// or the table cannot be loaded. The pointer belongs to the table.
const char* GetKeywordEntry(KeywordTable table, int n) {
  const LoadedTable* loaded = LoadTable(table);
  if (!loaded || n < 0 || n >= static_cast<int>(loaded->size())) return nullptr;
  return (*loaded)[n].c_str();
}

// Loads the table if need be, so asking for the count can beep. A table that cannot be loaded
// counts as 0.
int KeywordCount(KeywordTable table) {
  const LoadedTable* loaded = LoadTable(table);
  return loaded ? static_cast<int>(loaded->size()) : 0;
}

// Every pointer and view taken from this table dangles afterwards, including those from
// FindTransferQualifier. The next lookup loads the table anew, with the hooks set at that time.
void UnloadKeywordTable(KeywordTable table) {
  if (table < KeywordTable::Count) LoadedTables()[static_cast<size_t>(table)].reset();
}

// Looks at the slot without loading anything, unlike KeywordCount.
bool IsKeywordTableLoaded(KeywordTable table) {
  return table < KeywordTable::Count && LoadedTables()[static_cast<size_t>(table)].has_value();
}

// The qualified name is needed to reach the function of the outer namespace, since this one hides
// it. The cast lets the id bytes be read as unsigned values.
int GetTableNumber(const char* entry) { return terminal::GetTableNumber(reinterpret_cast<const std::uint8_t*>(entry)); }

// The flags are the third byte, after the two of the id. The cast to unsigned comes first because
// char may be signed, and a byte above 127 would otherwise turn negative before the bias is taken
// off.
int GetEntryFlags(const char* entry) { return static_cast<std::uint8_t>(entry[2]) - kEntryByteBias; }

// The name runs from behind the header to the terminating NUL. The entry must be a keyword entry,
// as a shorter text would be read past its end.
std::string_view GetEntryName(const char* entry) { return entry + kEntryHeaderBytes; }

// Compares the text as given, with no change of case and no trimming, so a lower-case word does
// not find an upper-case name.
const char* FindKeywordExact(std::string_view text, KeywordTable table) {
  const LoadedTable* loaded = LoadTable(table);
  if (!loaded) return nullptr;
  const auto found = loaded->byName.find(text);
  return found == loaded->byName.end() ? nullptr : (*loaded)[found->second].c_str();
}

// Finds the entry whose name equals the text, or else the one that begins with it. In the transfer
// qualifiers "SU" gives SUBMIT, while "S" meets SINCE and then SKIP and gives null. An empty text
// gives null, since every name begins with it.
const char* FindKeywordPrefix(std::string_view text, KeywordTable table) {
  const LoadedTable* loaded = LoadTable(table);
  if (!loaded || text.empty()) return nullptr;
  const char* found = nullptr;
  for (const std::string& entry : *loaded) {
    if (!IsKeywordEntry(entry)) continue;
    const std::string_view name = std::string_view{entry}.substr(kEntryHeaderBytes);
    // An exact name wins over longer names that begin the same way. In an alphabetical run it
    // comes before them, so it is met before a second match can end the search.
    if (name == text) return entry.c_str();
    if (!name.starts_with(text)) {
      // Names with a common beginning stand together, so the first mismatch after a match ends the
      // search. "AS" matches ASCII and stops at ATTRIBUTES-ONLY, before ASK-USER at the end; "ASK"
      // has no earlier match and runs on to ASK-USER.
      if (found) break;
      continue;
    }
    // A second match makes the text ambiguous, and the search gives up rather than choose.
    if (found) return nullptr;
    found = entry.c_str();
  }
  return found;
}

// Returns the id, or -1 when the word is not found. An id of 0 is a valid result here, as for the
// operator ">=", so callers that want a real id must test for more than 0. The flags pointer may
// be null; otherwise it is set in both cases.
int FindKeyword(KeywordTable table, std::string_view word, int* flags) {
  const char* entry = FindKeywordExact(word, table);
  if (flags) *flags = entry ? GetEntryFlags(entry) : 0;
  return entry ? GetTableNumber(entry) : -1;
}

// Builds the stored form from the rows. LoadTable uses it when no resource hook is set and
// KeywordTablesScript prints it, so a change of the format here also has to reach Decode.
base::ByteVector EncodeKeywordTable(KeywordTable table) {
  switch (table) {
    case KeywordTable::Commands:
      return Encode<CommandRow>(kCommandRows, [](const CommandRow& row) { return static_cast<int>(row.command); });
    case KeywordTable::Qualifiers:
      return Encode<KeywordRow>(kQualifierRows, [](const KeywordRow& row) { return row.id; });
    case KeywordTable::TransferQualifiers:
      return Encode<KeywordRow>(kTransferQualifierRows, [](const KeywordRow& row) { return row.id; });
    case KeywordTable::Separators:
      return EncodeTexts(kSeparatorTexts);
    case KeywordTable::Listing:
      return EncodeTexts(kListingTexts);
    case KeywordTable::TraceReport:
      return EncodeTexts(trace::ReportTextRows());
    default:
      return {};
  }
}

// As 16-bit words, which the resource compiler stores low byte first; an odd table gets a byte of padding, which the
// loader does not read.
std::string KeywordTablesScript() {
  std::string script =
      "// The separator texts, the command keywords, the qualifiers and functions, the texts of the event trace's\n"
      "// report and of listings, and the qualifiers of the transfer commands of the command language. Written by the\n"
      "// interpreter's tests from its rows: change the rows, not this file.\n\n";
  for (const KeywordTable table :
       {KeywordTable::Separators, KeywordTable::Commands, KeywordTable::Qualifiers, KeywordTable::TraceReport,
        KeywordTable::Listing, KeywordTable::TransferQualifiers}) {
    const base::ByteVector bytes = EncodeKeywordTable(table);
    script +=
        std::to_string(KeywordTableResource(table)) + " " + std::to_string(kKeywordTableResourceType) + "\nBEGIN\n";
    // Takes two bytes at a time, the second as the high half: 0x41 and 0x42 give 0x4241, and a
    // lone last byte 0x0A gives 0x000A.
    for (size_t at = 0; at < bytes.size(); at += 2) {
      const unsigned high = at + 1 < bytes.size() ? bytes[at + 1] : 0;
      // Six characters and the NUL take seven of the eight places; two bytes never need more than
      // four hex digits.
      char word[8];
      std::snprintf(word, sizeof word, "0x%04X", bytes[at] | high << 8);
      script += (at / 2 % kWordsPerLine == 0 ? "  " : " ") + std::string(word) + (at + 2 < bytes.size() ? "," : "");
      // A line ends after twelve words or after the last word, whichever comes first. The last
      // word has no comma, because END follows it.
      if ((at / 2 + 1) % kWordsPerLine == 0 || at + 2 >= bytes.size()) script += '\n';
    }
    script += "END\n\n";
  }
  return script;
}

// Copies the text, so the result outlives an unload. A number out of range or a table that cannot
// be loaded gives an empty string.
std::string GetTraceReportText(int number) {
  const char* entry = GetKeywordEntry(KeywordTable::TraceReport, number);
  return entry ? entry : "";
}

std::string GetListingText(ListingText text) {
  const char* entry = GetKeywordEntry(KeywordTable::Listing, static_cast<int>(text));
  return entry ? entry : "";
}

// Turns the stored number into the enumeration after checking its range, because a loaded resource
// may hold other numbers than the rows here.
Command FindCommand(std::string_view word, int* flags) {
  const int id = FindKeyword(KeywordTable::Commands, word, flags);
  // The lower bound takes in both -1 for a missing word and 0, which is NotLexed. Numbers inside
  // the range without an enumerator, such as 31, would pass, so a switch on the result needs a
  // default.
  if (id <= 0 || id >= static_cast<int>(Command::Count)) {
    // FindKeyword has already stored the flags of an entry whose id is refused here, so they are
    // cleared again.
    if (flags) *flags = 0;
    return Command::Unknown;
  }
  return static_cast<Command>(id);
}

int FindQualifier(std::string_view word) {
  const int id = FindKeyword(KeywordTable::Qualifiers, word, nullptr);
  // Operators and help topics are found with id 0, which becomes -1 like a missing word.
  // IsQualifier can then test the sign alone.
  return id > 0 ? id : -1;
}

bool IsQualifier(std::string_view word) { return FindQualifier(word) > 0; }

// Completes a shortened qualifier, for example "WITH" to WITH-ATTRIBUTES. The view points into the
// loaded table and must not be kept past an unload.
std::string_view FindTransferQualifier(std::string_view prefix) {
  const char* entry = FindKeywordPrefix(prefix, KeywordTable::TransferQualifiers);
  return entry ? GetEntryName(entry) : std::string_view{};
}

}  // namespace terminal::ycl
