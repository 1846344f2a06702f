#include "ftp/companions/vFtpCom/session/command_line.h"

#include <algorithm>

#include "base/path.h"
#include "base/text.h"
#include "ftp/companions/vFtpCom/session/local_folders.h"
#include "ftp/companions/vFtpCom/session/site_options.h"
#include "ftp/companions/vFtpCom/session/transfer_batch.h"
#include "protocols/ftp/file_names.h"
#include "protocols/ftp/windows/local_files.h"

namespace ftp {
namespace {

using Words = std::vector<std::string>;

struct Call {
  Session& session;
  CommandSource source;
  Words arguments;

  // Empty for one that was left out.
  std::string operator[](size_t index) const { return index < arguments.size() ? arguments[index] : ""; }
  Status Print(std::string_view text) const {
    session.events.Say(EngineEvent::Listing, text);
    return {};
  }
  TransferBatch Batch(std::optional<IfExists> ifExists = std::nullopt) const {
    using Attendance = TransferBatch::Attendance;
    return {session, source == CommandSource::Program ? Attendance::Unattended : Attendance::Attended, ifExists};
  }
};

Words SplitArguments(std::string_view text) {
  Words words;
  while (!(text = base::TrimLeft(text)).empty()) {
    std::string& word = words.emplace_back();
    for (bool quoted = false; !text.empty() && (quoted || (text[0] != ' ' && text[0] != '\t')); text.remove_prefix(1)) {
      if (quoted && text.starts_with("\"\"")) {
        word += '"';
        text.remove_prefix(1);
      } else if (text[0] == '"') {
        quoted = !quoted;
      } else {
        word += text[0];
      }
    }
  }
  return words;
}

Status Invalid(std::string text) { return {Error::InvalidRequest, std::move(text)}; }

// Connections

Status Open(const Call& call) {
  CFtpSite site;
  const bool stored = call.arguments.size() == 1 && !IsDefaultSiteName(call[0]) && SiteExists(call[0]);
  if (stored) {
    site.Load(call[0]);
  } else {
    const auto port = call[1].empty() ? kFtpPort : base::ParseNumber<uint16_t>(call[1]);
    if (!port) return Invalid("The port must be a number up to 65535.");
    site.address = call[0];
    site.port = *port;
    if (!call[2].empty()) SetSiteUser(site, call[2]);
    if (!call[3].empty()) site.password = call[3];
  }
  call.session.site = site;
  Status status = call.session.Connect();
  // No user was named yet, so a refused anonymous login is not the end.
  if (status.Kind() == Error::LoginRefused && !stored && call[2].empty())
    return call.Print("Log in with the USER command.");
  return status;
}

Status User(const Call& call) {
  CFtpSite& site = call.session.site;
  if (site.address.IsEmpty()) return Invalid("Open a site first.");
  SetSiteUser(site, call[0]);
  site.password = call[1];
  if (!call[2].empty()) site.account = call[2];
  return call.session.Connect();
}

Status Close(const Call& call) {
  call.session.Server().Disconnect();
  return {};
}

Status Quote(const Call& call) {
  constexpr std::string_view kMoving[] = {"CWD", "CDUP", "XCWD", "XCUP"};
  if (Status status = call.session.Enter(call.session.Current()); !status) return status;
  const auto reply = call.session.Server().Command(call[0]);
  const std::string verb = base::ToUpper(call[0].substr(0, call[0].find(' ')));
  if (reply && std::ranges::count(kMoving, verb)) call.session.AdoptServerDirectory();
  return reply.Outcome();
}

Status Site(const Call& call) { return Quote({call.session, call.source, {"SITE " + call[0]}}); }

// Remote directories and files

Status List(const Call& call, bool namesOnly) {
  Session& session = call.session;
  if (Status status = session.Enter(session.Current()); !status) return status;
  const auto listing = namesOnly ? session.Server().ListNames(call[0]) : session.Server().List(call[0]);
  return listing && !listing->empty() ? call.Print(*listing) : listing.Outcome();
}

Result<std::vector<RemoteItem>> MatchRemote(const Call& call) {
  std::vector<RemoteItem> items;
  for (const std::string& pattern : call.arguments) {
    const RemoteItem wanted = ResolveRemote(call.session, pattern, false);
    const auto entries = call.session.List(wanted.directory);
    if (!entries) return entries.Outcome();
    for (const ListingEntry& entry : *entries) {
      const bool hidden = entry.name.starts_with('.') && !wanted.name.starts_with('.');
      if (entry.kind != ListingEntry::Kind::Directory && !hidden &&
          MatchesWildcards(WithoutVersion(entry.name), wanted.name, call.session.profile.IgnoresCase()))
        items.push_back(ItemIn(wanted.directory, entry));
    }
  }
  if (items.empty()) return Invalid("No file matches.");
  return items;
}

Status Rename(const Call& call) {
  const RemoteItem item = ResolveRemote(call.session, call[0], false);
  const RemoteItem target = ResolveRemote(call.session, call[1], false);
  return RenameRemote(call.session, item, target.directory == item.directory ? target.name : target.Path());
}

Status DeleteMatching(const Call& call) {
  const auto items = MatchRemote(call);
  for (const RemoteItem& item : *items) {
    if (Status status = DeleteRemote(call.session, item); !status) return status;
  }
  return items.Outcome();
}

// Transfers

Status Get(const Call& call, bool folder) {
  const RemoteItem item = ResolveRemote(call.session, call[0], folder);
  const std::string target = win::FullPath(call[1].empty() ? "." : call[1]);
  TransferBatch batch = call.Batch();
  if (win::FolderExists(target)) {
    batch.Download(item, target);
  } else {
    batch.Download(item, std::string{base::FolderOf(target)}, base::SafeFileName(target));
  }
  return batch.Finish();
}

Status GetMatching(const Call& call) {
  const auto items = MatchRemote(call);
  if (!items) return items.Outcome();
  TransferBatch batch = call.Batch();
  for (const RemoteItem& item : *items) batch.Download(item, win::CurrentFolder());
  return batch.Finish();
}

// A target that ends like a directory is one, and the file keeps its name.
Status Put(const Call& call, std::optional<IfExists> ifExists) {
  RemoteItem target{call.session.Current()};
  if (const RemoteFile file = SplitRemoteFile(call[1]); !file.name.empty()) {
    target = ResolveRemote(call.session, call[1], false);
  } else if (!file.directory.empty()) {
    target.directory = JoinRemotePath(target.directory, file.directory);
  }
  TransferBatch batch = call.Batch(ifExists);
  batch.Upload(win::FullPath(call[0]), target.directory, target.name);
  return batch.Finish();
}

Status PutMatching(const Call& call) {
  TransferBatch batch = call.Batch();
  bool found = false;
  for (const std::string& pattern : call.arguments) {
    const std::string folder = win::FullPath(base::JoinPath(base::FolderOf(pattern), "."));
    for (const WIN32_FIND_DATAA& entry : win::FindFiles(pattern)) {
      if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
      found = true;
      batch.Upload(base::JoinPath(folder, entry.cFileName), call.session.Current());
    }
  }
  return found ? batch.Finish() : Invalid("No file matches.");
}

// Settings

// `shown`, where there is one, answers the command that chose the value: the words of the client's status bar.
template <class Value>
struct Named {
  const char* name;
  Value value;
  const char* shown = nullptr;
};

constexpr Named<TransferType> kTypes[] = {{"ascii", TransferType::Ascii, "ASCII"},
                                          {"binary", TransferType::Binary, "Binary"},
                                          {"tenex", TransferType::Tenex, "Tenex"},
                                          {"smart", TransferType::Smart, "Smart"}};
constexpr Named<IfExists> kIfExists[] = {
    {"ask", IfExists::AskUser, "Ask User"}, {"overwrite", IfExists::Overwrite, "Overwrite"},
    {"append", IfExists::Append, "Append"}, {"cancel", IfExists::Cancel, "Cancel"},
    {"skip", IfExists::Skip, "Skip"},       {"unique", IfExists::Unique, "Unique"}};
constexpr Named<ScriptErrorMode> kErrorModes[] = {{"stop", ScriptErrorMode::Stop},
                                                  {"continue", ScriptErrorMode::Continue}};
constexpr Named<BOOL> kSwitch[] = {{"on", TRUE}, {"off", FALSE}, {"", TRUE}};

Status NotAChoice(const Call& call) {
  return Invalid('"' + call[0] + "\" is not one of the choices. Type HELP to see them.");
}

template <class Value, size_t kCount>
Status Choose(const Call& call, const Named<Value> (&choices)[kCount], Value& setting) {
  for (const auto& [name, value, shown] : choices) {
    if (!base::EqualsIgnoringCase(call[0], name)) continue;
    setting = value;
    return shown ? call.Print(shown) : Status{};
  }
  return NotAChoice(call);
}

Status SetType(const Call& call, TransferType type) {
  call.session.view.transferType = type;
  call.session.events.Raise(EngineEvent::TransferTypeChanged, static_cast<LPARAM>(type));
  const auto named = std::ranges::find(kTypes, type, &Named<TransferType>::value);
  return call.Print(named->shown);
}

Status ChooseType(const Call& call) {
  const auto named = std::ranges::find_if(
      kTypes, [&](const Named<TransferType>& choice) { return base::EqualsIgnoringCase(call[0], choice.name); });
  if (named == std::end(kTypes)) return NotAChoice(call);
  return SetType(call, named->value);
}

// Either way the answer is the folder where the user now stands.
Status LocalDirectory(const Call& call) {
  if (!call[0].empty()) {
    if (Status status = ChangeLocalDirectory(call.session, call[0]); !status) return status;
  }
  return call.Print(win::CurrentFolder());
}

Status Help(const Call& call);

enum Trait : unsigned {
  kLocal = 0,
  kOnline = 1,      // needs a connection
  kRestOfLine = 2,  // its one argument may hold blanks without quotes
  kVerbatim = 4,    // and quotes mean nothing in it
};

struct Command {
  std::string_view names;
  // One word for each argument, in brackets where it may be left out. The echo ends before "[password]".
  std::string_view usage;
  unsigned traits;
  Status (*run)(const Call&);
  const char* help;
};

using C = const Call&;
constexpr unsigned kRemotePath = kOnline | kRestOfLine;

// clang-format off
constexpr Command kCommands[] = {
    {"open", "site-or-host [port] [user] [password]", kLocal, Open, "Connects to a stored site or to a host."},
    {"user", "name [password] [account]", kLocal, User, "Logs in anew."},
    {"close disconnect bye quit", "", kLocal, Close, "Ends the connection."},
    {"cd cwd", "directory", kRemotePath, [](C c) { return c.session.ChangeDirectory(c[0]); }, "Changes the directory."},
    {"cdup", "", kOnline, [](C c) { return c.session.GoToParent(); }, "Goes up one level."},
    {"pwd", "", kOnline, [](C c) { return c.Print(c.session.Current()); }, "Shows the directory."},
    {"dir list", "[path]", kRemotePath, [](C c) { return List(c, false); }, "Lists files."},
    {"ls nlst", "[path]", kRemotePath, [](C c) { return List(c, true); }, "Lists their names."},
    {"mkdir md mkd", "directory", kRemotePath,
     [](C c) { return MakeRemoteFolder(c.session, ResolveRemote(c.session, c[0], true)); }, "Makes a directory."},
    {"rmdir rd rmd", "directory", kRemotePath,
     [](C c) { return RemoveEmptyFolder(c.session, ResolveRemote(c.session, c[0], true)); }, "Removes an empty one."},
    {"deltree", "directory", kRemotePath,
     [](C c) { return DeleteRemote(c.session, ResolveRemote(c.session, c[0], true)); }, "Removes one with its files."},
    {"delete del dele", "file", kRemotePath,
     [](C c) { return DeleteRemote(c.session, ResolveRemote(c.session, c[0], false)); }, "Deletes a file."},
    {"mdelete", "pattern...", kOnline, DeleteMatching, "Deletes the matching files."},
    {"rename ren", "old new", kOnline, Rename, "Renames a file or directory."},
    {"get recv retr", "file [local-path]", kOnline, [](C c) { return Get(c, false); }, "Receives a file."},
    {"getdir", "directory [local-path]", kOnline, [](C c) { return Get(c, true); }, "Receives a directory."},
    {"mget", "pattern...", kOnline, GetMatching, "Receives the matching files."},
    {"put send stor", "local-path [path]", kOnline, [](C c) { return Put(c, {}); }, "Sends a file or directory."},
    {"append", "local-path [path]", kOnline, [](C c) { return Put(c, IfExists::Append); }, "Appends to a file."},
    {"mput", "pattern...", kOnline, PutMatching, "Sends the matching files."},
    {"quote literal", "command", kOnline | kVerbatim, Quote, "Sends a command as it is."},
    {"site", "command", kOnline | kVerbatim, Site, "Sends a SITE command."},
    {"lcd", "[directory]", kRestOfLine, LocalDirectory, "Changes or shows the local directory."},
    {"lmd", "directory", kRestOfLine, [](C c) { return MakeLocalDirectory(c.session, c[0]); }, "Makes a local one."},
    {"lrename", "old new", kLocal, [](C c) { return RenameLocal(c.session, c[0], c[1]); }, "Renames a local file."},
    {"ascii", "", kLocal, [](C c) { return SetType(c, TransferType::Ascii); }, "Transfers files as text."},
    {"binary bin image", "", kLocal, [](C c) { return SetType(c, TransferType::Binary); }, "Transfers them unchanged."},
    {"tenex", "", kLocal, [](C c) { return SetType(c, TransferType::Tenex); }, "Transfers them as 8-bit bytes."},
    {"smart", "", kLocal, [](C c) { return SetType(c, TransferType::Smart); }, "Chooses by the file's type."},
    {"type", "ascii|binary|tenex|smart", kLocal, ChooseType, "The same."},
    {"passive", "[on|off]", kLocal, [](C c) { return Choose(c, kSwitch, c.session.site.passive); }, "Sets passive mode."},
    {"ifexists", "ask|overwrite|append|cancel|skip|unique", kLocal,
     [](C c) { return Choose(c, kIfExists, c.session.view.ifExists); }, "Says what to do with an existing file."},
    {"onerror", "stop|continue", kLocal, [](C c) { return Choose(c, kErrorModes, c.session.scriptErrorMode); },
     "Says what a script does after a failure."},
    {"help ?", "", kLocal, Help, "Shows this list."},
};
// clang-format on

std::string UsageOf(const Command& command) {
  return std::string{base::SplitWords(command.names)[0]}.append(" ").append(command.usage);
}

Status Help(const Call& call) {
  std::string text;
  for (const Command& command : kCommands) text += base::Format("%-32s %s\r\n", UsageOf(command).c_str(), command.help);
  call.session.events.Say(EngineEvent::Help, text);
  return {};
}

const Command* FindCommand(std::string_view verb) {
  const std::string wanted = base::ToLower(verb);
  const auto found = std::ranges::find_if(
      kCommands, [&](const Command& row) { return std::ranges::count(base::SplitWords(row.names), wanted); });
  return found == std::end(kCommands) ? nullptr : found;
}

Words ArgumentsFor(const Command& command, std::string_view rest) {
  const bool whole = (command.traits & kVerbatim) || ((command.traits & kRestOfLine) && !rest.starts_with('"'));
  return whole && !rest.empty() ? Words{std::string{rest}} : SplitArguments(rest);
}

// The line as it may be shown, logged and recorded.
std::string EchoOf(const Command& command, std::string_view verb, std::string_view rest, const Words& arguments) {
  const auto usage = base::SplitWords(command.usage);
  const auto secret = std::ranges::find(usage, "[password]");
  std::string echo{verb};
  if (secret == usage.end())
    return rest.empty() ? echo : echo + ' ' + (command.traits & kVerbatim ? MaskSecrets(rest) : std::string{rest});
  for (size_t i = 0; i < arguments.size() && usage.begin() + i != secret; ++i) echo += ' ' + Quoted(arguments[i]);
  return echo;
}

Status Execute(const Command& command, const Call& call) {
  const auto usage = base::SplitWords(command.usage);
  const size_t required = std::ranges::count_if(usage, [](std::string_view word) { return word[0] != '['; });
  const size_t given = call.arguments.size();
  if (given < required || (given > usage.size() && !command.usage.ends_with("...")))
    return Invalid("Usage: " + UsageOf(command));
  if ((command.traits & kOnline) && !call.session.Connected()) return {Error::Network, "Not connected."};
  return command.run(call);
}

}  // namespace

HRESULT RunCommandLine(Session& session, std::string_view line, CommandSource source, std::string& errorText) {
  line = base::Trim(line);
  if (line.empty() || line.starts_with(';')) return S_OK;
  // A line typed during a listing or a transfer would otherwise be gone without a word. The line
  // itself is not repeated, as it may hold a password; nor is it recorded, for it was never sent.
  if (session.Busy()) {
    errorText = "The command was not run: another one is still running.";
    session.events.Say(EngineEvent::Error, errorText, kRouteCommandWindow | kRouteLog);
    return kEngineBusy;
  }
  const std::string_view verb = line.substr(0, line.find_first_of(base::kWhiteSpace));
  const std::string_view rest = base::TrimLeft(line.substr(verb.size()));
  const Command* command = FindCommand(verb);
  const bool oneLine = line.find_first_of("\r\n") == line.npos;
  const Call call{session, source, command ? ArgumentsFor(*command, rest) : Words{}};

  const auto work = [&] {
    Status status = Invalid("Unknown command \"" + std::string{verb} + "\". Type HELP for a list.");
    if (command) status = oneLine ? Execute(*command, call) : Invalid("A command cannot contain a line break.");
    errorText = status.Text();
    return status;
  };
  // The program shows a failed LCD itself.
  const bool shownAlready = source == CommandSource::CommandWindow || (command && command->run == LocalDirectory);
  const std::string echo = command && oneLine ? EchoOf(*command, verb, rest, call.arguments) : "";
  return session.Run(echo, work, shownAlready ? kRouteAll & ~kRouteErrorQueue : kRouteAll);
}

}  // namespace ftp
