// File transfers through the transfer libraries: Zmodem, X/Ymodem, Kermit and the library's own protocol.
#include "terminal/connect/library_transfer/transfer_commands.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "base/path.h"
#include "base/scope_guard.h"
#include "base/text.h"
#include "base/win/files.h"
#include "terminal/common/app_state.h"
#include "terminal/common/session_state.h"
#include "terminal/common/settings/settings.h"
#include "terminal/common/shell_hooks.h"
#include "terminal/common/ticks.h"
#include "terminal/companions/xfrk6x/api/transfer_date.h"
#include "terminal/connect/channels/channels.h"
#include "terminal/connect/connection/host_line.h"
#include "terminal/connect/connection/session_connection.h"
#include "terminal/connect/host_transfer/host_file_dialog.h"
#include "terminal/connect/host_transfer/host_transfer.h"
#include "terminal/connect/library_transfer/library_transfer.h"
#include "terminal/connect/library_transfer/local_file_dialog.h"
#include "terminal/connect/script_services.h"
#include "terminal/input/model/command_table.h"
#include "terminal/resources/script_ids.h"
#include "terminal/script/commands/commands.h"
#include "terminal/script/interpreter/interpreter.h"
#include "terminal/services/messages.h"

namespace terminal::ycl {
namespace {

using Id = SettingId;
using xfer::Status;

struct DispositionWord {
  std::string_view word;
  TransferDisposition disposition;
};

// The words for an existing file; Zmodem knows more of them than the others.
constexpr DispositionWord kCommonDispositions[] = {{"APPEND", TransferDisposition::Append},
                                                   {"ASK-USER", TransferDisposition::AskUser},
                                                   {"CANCEL", TransferDisposition::Cancel},
                                                   {"DELETE", TransferDisposition::Delete},
                                                   {"RENAME", TransferDisposition::Rename}};
constexpr DispositionWord kZmodemDispositions[] = {{"RESUME", TransferDisposition::Resume},
                                                   {"SKIP", TransferDisposition::Skip},
                                                   {"UPDATE", TransferDisposition::Update},
                                                   {"USE-REMOTE", TransferDisposition::UseRemote}};

// The existing-file words of SEND and RECEIVE with the library protocol; PURGE deletes a local file that is received
// over, and purges a host file that is sent over.
struct LibraryDispositionWord {
  std::string_view word;
  TransferDisposition sending;
  TransferDisposition receiving;
  bool sendOnly;
};
constexpr LibraryDispositionWord kLibraryDispositions[] = {
    {"APPEND", TransferDisposition::Append, TransferDisposition::Append, false},
    {"ASK-USER", TransferDisposition::AskUser, TransferDisposition::AskUser, false},
    {"DELETE", TransferDisposition::Delete, TransferDisposition::Delete, false},
    {"OVERWRITE", TransferDisposition::Overwrite, TransferDisposition::Overwrite, true},
    {"RENAME", TransferDisposition::Rename, TransferDisposition::Rename, false},
    {"SKIP", TransferDisposition::Skip, TransferDisposition::Skip, false},
    {"PURGE", TransferDisposition::Purge, TransferDisposition::Delete, false},
    {"UPDATE", TransferDisposition::Update, TransferDisposition::Update, false},
};

// The switches of the library protocol that a qualifier turns on for one transfer.
struct LibrarySwitch {
  std::string_view word;
  SettingId id;
  bool sendOnly;
  bool receiveOnly;
};
constexpr LibrarySwitch kLibrarySwitches[] = {
    {"WITH-ATTRIBUTES", Id::ZyvTransferWithAttributes, false, false},
    {"CCTL", Id::ZyvTranslateCctl, false, true},
    {"DATED", Id::ZyvPreserveDate, false, false},
};

// What only SEND and RECEIVE with the library protocol take.
struct LibraryTerms {
  std::vector<SettingId> switches;
  bool attributesOnly = false;
  std::optional<SettingId> hostJob;  // PRINT or SUBMIT
  bool keep = false;
  bool counted = false;
  std::optional<int> recordSize;
  std::optional<int64_t> before;
  std::optional<int64_t> since;
  std::optional<std::string> exclude;
  std::optional<std::string> usingText;
  std::optional<std::string> usingFile;
};

struct TransferTerms {
  std::string name;
  std::optional<std::string> other;  // TO when sending, FROM when receiving
  std::optional<TransferDisposition> disposition;
  std::optional<TransferMethod> method;
  LibraryTerms library;
  bool asks = false;  // a name was written "{}"
};

constexpr int kLongestRecord = 9999;

// The word at the cursor as the qualifier that it names, exactly or as the one qualifier that it begins; the
// cursor moves past it only then.
std::optional<std::string_view> TakeTransferQualifier(Statement& s) {
  const std::string_view rest = s.Rest();
  const size_t start = rest.find_first_not_of(kBlanks);
  if (start == std::string_view::npos || rest[start] == '"' || rest[start] == '\'' || rest[start] == '(')
    return std::nullopt;
  // "REC=80" is a qualifier and its value.
  const std::string_view word = rest.substr(start, rest.find_first_of(" \t=", start) - start);
  // A qualifier may be shortened as long as one alone begins so.
  const std::string_view found = FindTransferQualifier(base::ToUpper(word));
  if (found.empty()) return std::nullopt;
  s.Seek(s.Position() + start + word.size());
  return found;
}

// A date of BEFORE or SINCE: day, month and year separated by "-", "/" or ":", optionally followed by a time, or ":"
// and a time for today. In seconds since 1970, local time.
std::optional<int64_t> ReadTransferDate(Statement& s) {
  const auto word = [&] {
    const std::string_view rest = s.Rest();
    const size_t start = rest.find_first_not_of(kBlanks);
    if (start == std::string_view::npos) return std::string_view{};
    const std::string_view taken = rest.substr(start, rest.find_first_of(kBlanks, start) - start);
    s.Seek(s.Position() + start + taken.size());
    return taken;
  };
  const auto numbers = [](std::string_view text, std::string_view separators) {
    std::vector<int> values;
    for (const std::string_view part : base::SplitWords(text, separators)) {
      if (part.empty() || part.size() > 4 || part.find_first_not_of("0123456789") != std::string_view::npos)
        return std::vector<int>{};
      values.push_back(std::stoi(std::string{part}));
    }
    return values;
  };
  const time_t now = time(nullptr);
  std::tm when = *localtime(&now);
  std::vector<int> clock;
  const std::string_view first = word();
  if (first.starts_with(':')) {
    clock = numbers(first.substr(1), ":");
    if (clock.empty()) return std::nullopt;
  } else {
    const std::vector<int> date = numbers(first, "-/:");
    if (date.size() != 3) return std::nullopt;
    when.tm_mday = date[0];
    when.tm_mon = date[1] - 1;
    when.tm_year = (date[2] < 100 ? date[2] + 1900 + (date[2] < 70 ? 100 : 0) : date[2]) - 1900;
    const size_t mark = s.Position();
    clock = numbers(word(), ":");
    if (clock.empty()) s.Seek(mark);
  }
  if (clock.size() > 3) return std::nullopt;
  clock.resize(3);
  when.tm_hour = clock[0];
  when.tm_min = clock[1];
  when.tm_sec = clock[2];
  when.tm_isdst = -1;
  if (when.tm_mday < 1 || when.tm_mday > 31 || when.tm_mon < 0 || when.tm_mon > 11 || when.tm_hour > 23 ||
      when.tm_min > 59 || when.tm_sec > 59)
    return std::nullopt;
  const time_t seconds = mktime(&when);
  if (seconds == -1) return std::nullopt;
  return seconds;
}

// The patterns of EXCLUDE, written in parentheses.
std::optional<std::string> ReadParenthesised(Statement& s) {
  const std::string_view rest = s.Rest();
  const size_t open = rest.find_first_not_of(kBlanks);
  if (open == std::string_view::npos || rest[open] != '(') return std::nullopt;
  const size_t close = rest.find(')', open);
  if (close == std::string_view::npos) return std::nullopt;
  s.Seek(s.Position() + close + 1);
  return std::string{rest.substr(open + 1, close - open - 1)};
}

// Reads one qualifier that only the library protocol takes; false when the qualifier is none of them.
bool ReadLibraryQualifier(Statement& s, std::string_view qualifier, std::string_view previous, bool send,
                          TransferTerms& terms) {
  LibraryTerms& library = terms.library;
  for (const LibraryDispositionWord& word : kLibraryDispositions) {
    if (qualifier != word.word) continue;
    s.Require(send || !word.sendOnly);
    s.Once(terms.disposition, send ? word.sending : word.receiving);
    return true;
  }
  for (const LibrarySwitch& entry : kLibrarySwitches) {
    if (qualifier != entry.word) continue;
    s.Require(!(send && entry.receiveOnly) && !(!send && entry.sendOnly));
    s.Require(std::ranges::find(library.switches, entry.id) == library.switches.end());
    library.switches.push_back(entry.id);
    return true;
  }
  if (qualifier == "IMAGE") {
    s.Once(terms.method, TransferMethod::Image);
  } else if (qualifier == "COUNTED") {
    s.Require(previous == "BINARY" && !library.counted);
    library.counted = true;
  } else if (qualifier == "ATTRIBUTES-ONLY") {
    s.Require(!send && !library.attributesOnly);
    library.attributesOnly = true;
  } else if (qualifier == "PRINT" || qualifier == "SUBMIT") {
    s.Require(send);
    s.Once(library.hostJob, qualifier == "PRINT" ? Id::ZyvSubmitPrint : Id::ZyvSubmitBatch);
  } else if (qualifier == "KEEP") {
    s.Require((previous == "PRINT" || previous == "SUBMIT") && !library.keep);
    library.keep = true;
  } else if (qualifier == "REC") {
    s.Require(send);
    s.Expect('=');
    s.Once(library.recordSize, s.Integer(0, kLongestRecord));
  } else if (qualifier == "BEFORE" || qualifier == "SINCE") {
    const std::optional<int64_t> date = ReadTransferDate(s);
    s.Require(date.has_value());
    s.Once(qualifier == "BEFORE" ? library.before : library.since, date.value_or(0));
  } else if (qualifier == "EXCLUDE") {
    std::optional<std::string> patterns = ReadParenthesised(s);
    s.Require(patterns.has_value());
    s.Once(library.exclude, patterns.value_or(""));
  } else if (qualifier == "USING") {
    s.Require(send && !library.usingText && !library.usingFile);
    const std::string_view rest = s.Rest();
    const size_t start = rest.find_first_not_of(kBlanks);
    if (start != std::string_view::npos && (rest[start] == '"' || rest[start] == '\''))
      library.usingText = s.String();
    else
      library.usingFile = s.FileName({.expression = true, .slash = true});
  } else {
    return false;
  }
  return true;
}

// IMAGE moves records as they are, so that neither their size nor the file's attributes may be asked for.
void CheckLibraryTerms(Statement& s, const TransferTerms& terms) {
  const bool attributes =
      std::ranges::find(terms.library.switches, Id::ZyvTransferWithAttributes) != terms.library.switches.end();
  s.Require(!(attributes && terms.library.attributesOnly));
  if (terms.method == TransferMethod::Image)
    s.Require(!terms.library.recordSize && !attributes && !terms.library.attributesOnly);
}

std::optional<TransferTerms> ReadTransferTerms(Statement& s, TransferProtocol protocol, bool send, bool nameNeeded) {
  TransferTerms terms;
  std::optional<std::string> name;
  std::string_view previous;
  const auto readName = [&](std::optional<std::string>& slot) {
    s.Once(slot, s.FileName({.expression = true, .slash = true}));
    if (s.Braced() && slot && slot->empty()) terms.asks = true;
  };
  // SEND and RECEIVE begin with the name, so that a file may be called like a qualifier.
  if (protocol == TransferProtocol::Zyv && s.More()) readName(name);
  while (s.More()) {
    const size_t before = s.Position();
    const std::optional<std::string_view> qualifier = TakeTransferQualifier(s);
    const std::string_view last = std::exchange(previous, qualifier.value_or(""));
    bool taken = false;
    const auto takeDisposition = [&](std::span<const DispositionWord> words) {
      for (const DispositionWord& word : words) {
        if (taken || (qualifier ? *qualifier != word.word : !s.AcceptAlone(word.word))) continue;
        taken = true;
        s.Require(!send);
        s.Once(terms.disposition, word.disposition);
      }
    };
    if (protocol != TransferProtocol::Xmodem && qualifier == (send ? "TO" : "FROM")) {
      readName(terms.other);
      continue;
    }
    if (qualifier == "ASCII") {
      s.Once(terms.method, TransferMethod::Ascii);
      continue;
    }
    if (qualifier == "BINARY") {
      s.Once(terms.method, TransferMethod::Binary);
      continue;
    }
    if (protocol == TransferProtocol::Zyv) {
      if (qualifier && ReadLibraryQualifier(s, *qualifier, last, send, terms)) continue;
      previous = "";
    } else {
      takeDisposition(kCommonDispositions);
    }
    if (protocol == TransferProtocol::Zmodem) takeDisposition(kZmodemDispositions);
    if (taken) continue;
    // A qualifier that this command does not take is a name, as it was written.
    s.Seek(before);
    readName(name);
  }
  terms.name = name.value_or("");
  s.Require(!nameNeeded || !terms.name.empty() || terms.asks);
  if (protocol == TransferProtocol::Zyv) CheckLibraryTerms(s, terms);
  if (!s.End()) return std::nullopt;
  return terms;
}

void ResetOutcome() {
  SetSetting(Id::TransferMessage, 0);
  SetSettingText(Id::TransferElapsedTime, "");
  SetSetting(Id::TransferErrorsTotal, 0);
}

constexpr int kTransferComplete = 6;
constexpr size_t kLongestUsingText = 1024;

// The text of USING, from the statement or from the first bytes of a file without its line ends.
std::optional<std::string> UsingText(const LibraryTerms& library) {
  if (library.usingText) return library.usingText;
  if (!library.usingFile) return "";
  const auto bytes = win::ReadWholeFile(*library.usingFile);
  if (!bytes) return std::nullopt;
  std::string text{bytes->begin(), bytes->begin() + std::min(bytes->size(), kLongestUsingText)};
  std::erase_if(text, [](char c) { return c == '\r' || c == '\n'; });
  return text;
}

// Carries what SEND or RECEIVE asked of the library protocol into this transfer's block.
void ApplyLibraryTerms(LibraryTransfer& transfer, const TransferTerms& terms, const std::string& usingText) {
  const LibraryTerms& library = terms.library;
  xfer::TransferServiceBlock& block = transfer.Block();
  for (const SettingId id : library.switches) block.Set(id, true);
  if (library.hostJob) block.Set(*library.hostJob, true);
  if (library.keep) block.Set(Id::ZyvKeepFile, true);
  if (library.counted) block.Set(Id::ZyvPreserveCounts, true);
  if (library.recordSize) block.Set(Id::ZyvHostRecordSize, *library.recordSize);
  block.attributesOnly = library.attributesOnly;
  if (library.attributesOnly) block.recordB.hostOptionBits |= xfer::kAttributesOnly;
  if (terms.disposition == TransferDisposition::Update) block.recordB.hostOptionBits |= xfer::kUpdateOnly;
  base::CopyText(block.usingText, usingText);
  const auto before = library.before ? xfer::TransferDateOf(*library.before) : std::nullopt;
  const auto since = library.since ? xfer::TransferDateOf(*library.since) : std::nullopt;
  block.recordD.hasBefore = before.has_value();
  block.recordD.before = before.value_or(xfer::TransferDate{});
  block.recordD.hasSince = since.has_value();
  block.recordD.since = since.value_or(xfer::TransferDate{});
  base::CopyText(block.logonText, library.exclude.value_or(""));
}

// The library protocol knows four methods, the others two.
TransferMethod DefaultMethod(TransferProtocol protocol) {
  const SettingId setting = xfer::SettingsOf(protocol).method;
  if (protocol == TransferProtocol::Zyv) return GetSettingAs<TransferMethod>(setting);
  return IsSettingOn(setting) ? TransferMethod::Binary : TransferMethod::Ascii;
}

// Hours, minutes, seconds and hundredths.
std::string ElapsedText(int64_t ticks) {
  return base::Format("%02d:%02d:%02d.%02d", static_cast<int>(ticks / (kTicksPerSecond * 3600)),
                      static_cast<int>(ticks / (kTicksPerSecond * 60) % 60),
                      static_cast<int>(ticks / kTicksPerSecond % 60),
                      static_cast<int>(ticks % kTicksPerSecond * 100 / kTicksPerSecond));
}

// How a Kermit receive finds its file: sent by the host's Kermit, or asked of a Kermit server.
enum class KermitReceive { FromSender, FromServer };

struct TransferNames {
  std::string local;
  std::string remote;
};

// RECEIVE with the library protocol names the host's file first and the local one after FROM, as the older protocol
// does; the other receives name the local file first.
TransferNames NamesOf(const TransferTerms& terms, TransferProtocol protocol, bool send, bool asksServer) {
  if (!send && protocol == TransferProtocol::Zyv) {
    const std::string derived = terms.name.empty() ? "" : std::string{base::FileNameOf(terms.name)};
    return {terms.other.value_or(derived), terms.name};
  }
  return {terms.name, terms.other.value_or(asksServer ? std::string{base::FileNameOf(terms.name)} : "")};
}

// Asks for the names that were left to be asked for; false when the user cancelled.
std::optional<TransferNames> AskForNames(const TransferNames& given, TransferProtocol protocol, bool send) {
  SetSettingText(Id::LocalFileName, given.local);
  SetSettingText(Id::HostFileName, given.remote);
  const bool hasHostName = protocol != TransferProtocol::Xmodem;
  if (send) {
    if (given.local.empty() && !RunTransferDialog(true, false)) return std::nullopt;
    if (hasHostName && given.remote.empty() && !RunHostFileDialog(true, false)) return std::nullopt;
  } else {
    if (hasHostName && given.remote.empty() && !RunHostFileDialog(false, given.local.empty())) return std::nullopt;
    if (given.local.empty() && !RunTransferDialog(false, hasHostName)) return std::nullopt;
  }
  return TransferNames{GetSettingString(Id::LocalFileName), GetSettingString(Id::HostFileName)};
}

void ReportCancel(Statement& s) {
  App().commandErrorStatus = CommandStatus::Cancelled;
  Ycl().errorReported = true;
  s.FailAtRuntime();
}

// The library protocol's server holds the connection between SERVER and FINISH.
std::unique_ptr<LibraryTransfer>& Server() {
  static std::unique_ptr<LibraryTransfer> server;
  return server;
}

constexpr char kEnq = 0x05;
constexpr char kAck = 0x06;
constexpr int64_t kMillisecondsPerSecond = 1000;

// A host that starts a transfer by a command announces itself with the start character: its bytes are read, and shown,
// for up to RECEIVE-TIMEOUT seconds until that character comes, and an enquiry is answered when ENQ-ACK is on. False
// when the script was stopped meanwhile.
bool AwaitHostStart() {
  const auto start = static_cast<char>(GetSetting(Id::ZyvStartCharacter));
  if (!App().state.Has(AppState::HostCommandRuns) || start == 0) return true;
  const int64_t deadline = TickDeadline(GetSetting(Id::TransferReceiveTimeout) * kMillisecondsPerSecond);
  std::string shown;
  for (;;) {
    ReceiveBuffer& receive = Session().receive;
    if (receive.empty()) ReadHostData();
    bool started = false;
    while (!receive.empty() && !started) {
      const auto c = static_cast<char>(receive.Take());
      started = c == start;
      if (c == kEnq && IsSettingOn(Id::EnqAck)) {
        HostChannelWrite(std::string(1, kAck));
        FlushChannel(kHostChannel);
      } else if (!started) {
        shown += c;
      }
    }
    if (!shown.empty()) PassOnHostBytes(std::exchange(shown, {}));
    if (started || TickDeadlinePassed(deadline)) return true;
    if (PumpWhileBusy(true)) return false;
  }
}

// The block tells the libraries whether the statement's frame forgives failures, and whether the script's global
// tolerance is on.
void MarkTolerance(xfer::TransferServiceBlock& block, bool frameForgives, bool globalTolerance) {
  std::uint16_t& flags = block.layout.flags;
  flags = static_cast<std::uint16_t>(frameForgives ? flags | xfer::kUnattended : flags & ~xfer::kUnattended);
  std::uint32_t& options = block.recordB.hostOptionBits;
  options = globalTolerance ? options | xfer::kGlobalTolerance : options & ~xfer::kGlobalTolerance;
}

// The status line shows whether a transfer or a transfer server runs.
void RefreshTransferField() {
  const bool on = App().state.HasAny(AppState::Transfer | AppState::TransferRuns | kTransferServerStates);
  Shell().SetStatusField(StatusField::TransferServer, on ? 1 : 0);
}

void RunTransfer(Statement& s, TransferProtocol protocol, bool send, KermitReceive kermit = KermitReceive::FromSender) {
  const bool asksServer = kermit == KermitReceive::FromServer;
  const bool nameNeeded =
      send || asksServer || protocol == TransferProtocol::Xmodem || protocol == TransferProtocol::Zyv;
  const auto terms = ReadTransferTerms(s, protocol, send, nameNeeded);
  if (!terms) return;
  ResetOutcome();
  const std::optional<std::string> usingText = UsingText(terms->library);
  if (!usingText) {
    if (s.showMessages) ShowMessage(IDS_YCL_USING_UNREADABLE, kError, {*terms->library.usingFile});
    Ycl().errorReported = true;
    return s.FailAtRuntime();
  }
  // A server that holds the session's port still makes a connection.
  if (GetTransferObject() == vcom::kNoPort) {
    if (s.showMessages) ShowMessage(IDS_YCL_NOT_CONNECTED, kError);
    Ycl().errorReported = true;
    return s.FailAtRuntime();
  }
  if (protocol == TransferProtocol::Zyv && !AwaitHostStart()) return;
  // What the host has sent is left to the protocol: shown, a sender's start would begin a second, automatic transfer.
  const ScopedSetting using_{Id::TransferProtocol, protocol};
  TransferNames names = NamesOf(*terms, protocol, send, asksServer);
  if (terms->asks && protocol == TransferProtocol::Zyv && names.local.empty() && names.remote.empty()) {
    // Both names left open: the library's own transfer dialog chooses the files and runs the transfers. Its setup
    // is not offered meanwhile.
    const base::ScopedValue noSetup{FindCommandDescriptor(CommandId::FileTransferSetup).switchedOn, false};
    if (!RunTransferFileDialog()) ReportCancel(s);
    return;
  }
  std::optional<TransferMethod> method = terms->method;
  if (terms->asks) {
    const std::optional<TransferNames> asked = AskForNames(names, protocol, send);
    if (!asked) return ReportCancel(s);
    names = *asked;
    // Kermit's text mode is the one that the dialog offered for the host file.
    if (protocol == TransferProtocol::Kermit) {
      method = GetSettingAs<TransferMethod>(Id::TransferMethod) == TransferMethod::Ascii ? TransferMethod::Ascii
                                                                                         : TransferMethod::Binary;
    }
  }
  // A transfer of the library protocol goes through the server that SERVER started, with this statement's options.
  std::optional<LibraryTransfer> own;
  const bool served = protocol == TransferProtocol::Zyv && Server();
  if (served) Server()->RefreshSettings();
  if (!served) {
    // The block of a transfer is large; without room for it the statement ends.
    try {
      own.emplace(protocol);
    } catch (const std::bad_alloc&) {
      if (protocol == TransferProtocol::Zyv && s.showMessages) ShowMessage(IDS_YCL_NO_ROOM, kError);
      Ycl().errorReported = true;
      return s.FailAtRuntime();
    }
  }
  LibraryTransfer& transfer = served ? *Server() : *own;
  xfer::TransferServiceBlock& block = transfer.Block();
  const bool frameForgives = IsForgiving();
  const bool forgiving = frameForgives || Ycl().globalTolerance;
  block.unattended = forgiving || !s.showMessages;
  MarkTolerance(block, frameForgives, Ycl().globalTolerance);
  // Only a frame that forgives asks nothing about an existing file; the script's global tolerance does not.
  block.Set(Id::TransferDisposition,
            terms->disposition.value_or(frameForgives ? TransferDisposition::Cancel : TransferDisposition::AskUser));
  const TransferMethod chosen = method.value_or(DefaultMethod(protocol));
  transfer.SetMethod(chosen);
  SetSetting(Id::TransferMethod, chosen);
  if (protocol == TransferProtocol::Zmodem) {
    block.layout.zmodemAsciiTranslated = chosen == TransferMethod::Ascii && IsSettingOn(Id::ZmodemTranslateCharacters);
  }
  if (protocol == TransferProtocol::Zyv) {
    ApplyLibraryTerms(transfer, *terms, *usingText);
    transfer.SetBaseOptions(0);
  }
  if (protocol == TransferProtocol::Kermit && !send) {
    block.Set(Id::KermitAutomaticServer, asksServer);
    // A server that is asked for a file runs already; it is not started again.
    if (asksServer) block.SetText(Id::KermitServerStartupCommand, "");
  }
  const int64_t start = CurrentTick();
  // A failure is told while the progress window is still open, so that its message belongs to that window.
  bool reported = false;
  transfer.WhenDone([&] {
    if (transfer.LastStatus() == Status::Ok) return;
    ReportTransferStatus(transfer, s.showMessages);
    reported = true;
  });
  Status status = Status::Ok;
  if (send && protocol == TransferProtocol::Zmodem) {
    status = transfer.Queue(names.local, names.remote);
    if (status == Status::Ok) status = transfer.Send("", "");
  } else {
    status = send ? transfer.Send(names.local, names.remote) : transfer.Receive(names.local, names.remote);
  }
  // The server that SERVER started outlives the statement, and its own disconnect below is no transfer.
  transfer.WhenDone({});
  // A server that this statement started for itself ends with it.
  if (own && protocol == TransferProtocol::Zyv) {
    own->DisconnectServer();
    own->ReturnPort();
  }
  if (protocol == TransferProtocol::Zyv) RefreshTransferField();
  if (status != Status::Ok) {
    if (!reported) ReportTransferStatus(transfer, s.showMessages);
    Ycl().errorReported = true;
    if (App().commandErrorStatus == CommandStatus::Success) App().commandErrorStatus = CommandStatus::TransferFailed;
    return;
  }
  SetSetting(Id::TransferMessage, kTransferComplete);
  SetSettingText(Id::TransferElapsedTime, ElapsedText(CurrentTick() - start));
  // The library protocol's own progress window has told of the end; the others ring.
  if (protocol != TransferProtocol::Zyv) Shell().TerminalBeep();
}

TransferProtocol CurrentProtocol() { return GetSettingAs<TransferProtocol>(Id::TransferProtocol); }

struct OldProtocolTerms {
  std::optional<std::string> name;
  std::optional<std::string> other;  // TO when sending, FROM when receiving
  std::optional<TransferMethod> method;
  std::optional<IfExists> ifExists;
  std::optional<int> recordSize;
};

std::optional<OldProtocolTerms> ReadOldProtocolTerms(Statement& s, bool send) {
  OldProtocolTerms terms;
  constexpr std::pair<std::string_view, TransferMethod> kMethods[] = {
      {"ASCII", TransferMethod::Ascii}, {"BINARY", TransferMethod::Binary}, {"IMAGE", TransferMethod::Image}};
  while (s.More()) {
    const auto method = std::ranges::find_if(kMethods, [&](const auto& word) { return s.AcceptAlone(word.first); });
    if (method != std::end(kMethods)) {
      s.Once(terms.method, method->second);
    } else if (s.AcceptAlone(send ? "TO" : "FROM")) {
      s.Once(terms.other, s.FileName({.expression = true, .slash = true}));
    } else if (s.AcceptAlone("DELETE")) {
      s.Once(terms.ifExists, IfExists::Replace);
    } else if (s.AcceptAlone("APPEND")) {
      s.Once(terms.ifExists, IfExists::Append);
    } else if (send && s.Accept("REC")) {
      s.Expect('=');
      s.Once(terms.recordSize, s.Integer(0, kLongestRecord));
    } else {
      s.Once(terms.name, s.FileName({.expression = true, .slash = true}));
    }
  }
  if (!s.End()) return std::nullopt;
  return terms;
}

// The older built-in protocol, spoken with a small program on the host over the terminal's own line. Without DELETE
// or APPEND an existing local file is asked about, and an existing host file ends the transfer.
void OldProtocolTransfer(Statement& s, bool send) {
  const auto terms = ReadOldProtocolTerms(s, send);
  if (!terms) return;
  const TransferMethod method = terms->method.value_or(GetSettingAs<TransferMethod>(Id::ZyvTransferType));
  const std::string name = terms->name.value_or("");
  const std::string local = send ? name : terms->other.value_or(DeriveLocalName(base::FileNameOf(name)));
  std::string host = send ? terms->other.value_or(std::string{base::FileNameOf(name)}) : name;
  // The host's program learns of an image transfer from its file name; the line carries it as binary.
  if (method == TransferMethod::Image) host += "/I";
  SetSettingText(Id::LocalFileName, local);
  SetSettingText(Id::HostFileName, host);
  SetSetting(Id::TransferMethod, method == TransferMethod::Image ? TransferMethod::Binary : method);
  const ScopedSetting protocol{Id::TransferProtocol, TransferProtocol::OldZyv};
  const ScopedSetting recordSize{Id::ZyvHostRecordSize, terms->recordSize.value_or(GetSetting(Id::ZyvHostRecordSize))};
  const peer::Operation operation = send ? peer::Operation::Upload : peer::Operation::Download;
  const IfExists ifExists = terms->ifExists.value_or(IfExists::Cancel);
  if (!HostTransferSetup(operation, ifExists, s.showMessages, false)) {
    Ycl().errorReported = true;
    return s.FailAtRuntime();
  }
  // A failure has left its status and, when messages are shown, has been told.
  {
    const TransferInProgress running{AppState::TransferRuns};
    HostTransferWithOptions(ifExists, operation, s.showMessages);
  }
  RefreshTransferField();
  const bool failed = GetSettingAs<peer::Result>(Id::TransferMessage) != peer::Result::Complete;
  Ycl().errorReported |= failed;
  // While the script may not be interrupted, a failed transfer leaves its status for the script to look at.
  if (failed && IsSettingOn(Id::DisableInterrupt)) Ycl().failureGoesOn = true;
}

// SEND, RECEIVE and SERVER speak the library protocol, and leave it to an automation client that runs its server.
bool RefusedOutsideLibraryProtocol(Statement& s) {
  if (CurrentProtocol() == TransferProtocol::Zyv && !App().state.Has(AppState::AutomationServer)) return false;
  if (s.showMessages) ShowMessage(IDS_YCL_TRANSFER_REFUSED, kError);
  Ycl().errorReported = true;
  s.FailAtRuntime();
  return true;
}

// A server holds the port that the session had; a session that has connected anew is not the server's.
bool RefusedBesideServer(Statement& s) {
  if (!Server() || !IsConnected()) return false;
  if (s.showMessages) ShowMessage(IDS_YCL_SERVER_ELSEWHERE, kError);
  Ycl().errorReported = true;
  s.FailAtRuntime();
  return true;
}

void Send(Statement& s) {
  if (CurrentProtocol() == TransferProtocol::OldZyv) return OldProtocolTransfer(s, true);
  if (!RefusedOutsideLibraryProtocol(s) && !RefusedBesideServer(s)) RunTransfer(s, TransferProtocol::Zyv, true);
}
void Receive(Statement& s) {
  if (CurrentProtocol() == TransferProtocol::OldZyv) return OldProtocolTransfer(s, false);
  if (!RefusedOutsideLibraryProtocol(s) && !RefusedBesideServer(s)) RunTransfer(s, TransferProtocol::Zyv, false);
}
void ZSend(Statement& s) { RunTransfer(s, TransferProtocol::Zmodem, true); }
void ZReceive(Statement& s) { RunTransfer(s, TransferProtocol::Zmodem, false); }
void XSend(Statement& s) { RunTransfer(s, TransferProtocol::Xmodem, true); }
void XReceive(Statement& s) { RunTransfer(s, TransferProtocol::Xmodem, false); }
void KSend(Statement& s) { RunTransfer(s, TransferProtocol::Kermit, true); }
void KReceive(Statement& s) { RunTransfer(s, TransferProtocol::Kermit, false); }
void KGet(Statement& s) { RunTransfer(s, TransferProtocol::Kermit, false, KermitReceive::FromServer); }

// KBYE logs the Kermit server out, KFINISH only ends it.
void EndKermitServer(Statement& s, bool logOut) {
  if (!s.End()) return;
  ResetOutcome();
  SetSettingText(Id::HostFileName, "");
  SetSettingText(Id::LocalFileName, "");
  if (!IsConnected()) {
    if (s.showMessages) ShowMessage(IDS_YCL_NOT_CONNECTED, kError);
    Ycl().errorReported = true;
    return s.FailAtRuntime();
  }
  Shell().ProcessHostInput();
  const ScopedSetting using_{Id::TransferProtocol, TransferProtocol::Kermit};
  LibraryTransfer kermit{TransferProtocol::Kermit};
  if (kermit.StopServer(logOut) == Status::Ok) return;
  ReportTransferStatus(kermit, s.showMessages);
  Ycl().errorReported = true;
  if (App().commandErrorStatus == CommandStatus::Success) App().commandErrorStatus = CommandStatus::TransferFailed;
}

void KBye(Statement& s) { EndKermitServer(s, true); }
void KFinish(Statement& s) { EndKermitServer(s, false); }

void StartServer(Statement& s) {
  if (!s.End()) return;
  ResetOutcome();
  if (RefusedOutsideLibraryProtocol(s) || RefusedBesideServer(s)) return;
  // A server that runs holds the port: without a connection of the session's own there is none for another.
  if (!IsConnected()) {
    if (s.showMessages) ShowMessage(IDS_YCL_NOT_CONNECTED, kError);
    Ycl().errorReported = true;
    return s.FailAtRuntime();
  }
  auto server = std::make_unique<LibraryTransfer>(TransferProtocol::Zyv);
  if (server->StartServer() != Status::Ok) {
    ReportTransferStatus(*server, s.showMessages, IDS_YCL_SERVER_NOT_STARTED);
    Ycl().errorReported = true;
    return s.FailAtRuntime();
  }
  App().state.Set(AppState::ScriptServer);
  Server() = std::move(server);
  RefreshTransferField();
}

void StopServer(Statement& s) {
  if (!s.End() || !Server()) return;
  App().state.Clear(AppState::ScriptServer);
  const Status status = Server()->StopServer();
  Server()->ReturnPort();
  RefreshTransferField();
  if (status != Status::Ok) {
    ReportTransferStatus(*Server(), s.showMessages, IDS_YCL_SERVER_NOT_STOPPED);
    Ycl().errorReported = true;
    s.FailAtRuntime();
  }
  Server().reset();
}

// KSERVER and the Kermit server commands need nothing of this side beyond the host's input being shown.
void KServer(Statement& s) {
  s.TakeRest();
  Shell().DrainHostInput();
}

}  // namespace

void StopTransferServer() {
  if (!Server()) return;
  App().state.Clear(AppState::ScriptServer);
  Server()->DisconnectServer();
  Server().reset();
  RefreshTransferField();
}

bool ConfirmNoTransferRunning() {
  if (!App().state.HasAny(AppState::ScriptServer | AppState::TransferDialog)) return true;
  ShowMessage(IDS_YCL_SERVER_RUNNING, {.icon = usek::Icon::Warning, .systemModal = true});
  return false;
}

void InstallTransferCommands() {
  SetHandlers({
      {Command::Send, Send},
      {Command::Receive, Receive},
      {Command::ZSend, ZSend},
      {Command::ZReceive, ZReceive},
      {Command::XSend, XSend},
      {Command::XReceive, XReceive},
      {Command::KSend, KSend},
      {Command::KReceive, KReceive},
      {Command::KServer, KServer},
      {Command::KGet, KGet},
      {Command::KBye, KBye},
      {Command::KFinish, KFinish},
      {Command::Server, StartServer},
      {Command::Finish, StopServer},
  });
}

}  // namespace terminal::ycl
