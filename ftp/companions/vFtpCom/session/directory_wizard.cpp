#include "ftp/companions/vFtpCom/session/directory_wizard.h"

#include "base/scope_guard.h"
#include "base/text.h"
#include "base/win/module.h"
#include "ftp/common/listing_parser.h"
#include "ftp/common/suite_modules.h"
#include "protocols/ftp/words.h"

namespace ftp {
namespace {

// Each line is a window in the wizard.
constexpr size_t kMostSamples = 100;

enum Outcome { kDone = 0, kRefused = 1 };

struct FieldText {
  const char* name;
  const char* heading;
  const char* instruction;
};

// In the order of ListingField.
constexpr FieldText kFields[kListingFieldCount] = {
    {"File name", "File Name", "In one of the lines below, select the whole name of the file or directory."},
    {"File size", "File Size",
     "In one of the lines below, select the size of the file. If the lines show none, select nothing."},
    {"Date and time", "Date and Time",
     "In one of the lines below, select the date and the time. If the lines show none, select nothing."},
    {"Directory marker", "Directory Marker",
     "In the line of a directory, select the characters that mark it as one. If there are none, select nothing."},
};

}  // namespace

// The state of one run of the wizard.
struct ListingParser {
  bool Holds(const FieldInfo& info) const {
    return static_cast<size_t>(info.line) < samples.size() && static_cast<size_t>(info.field) < kListingFieldCount;
  }

  void Locate(FieldInfo& info) const {
    const std::string_view line = samples[info.line];
    const std::string_view text = rule.Find(ListingField{info.field}, line);
    info.start = text.empty() ? 0 : static_cast<int>(text.data() - line.data());
    info.length = static_cast<int>(text.size());
  }

  ServerProfile& profile;
  ServerType type = profile.Type();
  ListingRule rule = profile.Rule().value_or(ListingRule{});
  std::vector<std::string> samples;
  int nextField = 0;
  bool changed = false;
};

HRESULT RunDirectoryDefinition(Session& session) {
  ListingParser parser{session.profile};
  win::Library dialogs;
  decltype(vFtpLLib_DefineServerWizard)* wizard = nullptr;
  CStringList listing;
  const HRESULT prepared = session.Run("", [&]() -> Status {
    dialogs = LoadSuiteModule(win::ThisModule(), SuiteModule::Dialogs);
    wizard = win::FindExport<decltype(vFtpLLib_DefineServerWizard)>(dialogs, "vFtpLLib_DefineServerWizard");
    if (!wizard) return {Error::LocalFile, "The dialogs library vFtpLLib.dll cannot be loaded."};
    const auto text = session.ReadListing(session.Current());
    for (const std::string_view line : SplitLines(*text)) {
      if (parser.samples.size() < kMostSamples) listing.AddText(parser.samples.emplace_back(line).c_str());
    }
    return text && parser.samples.empty()
               ? Status{Error::InvalidRequest, "Change to a directory that holds files first."}
               : text.Outcome();
  });
  if (FAILED(prepared)) return prepared;

  CStringList banner;
  CStringList types;
  const std::string about = session.Banner() + '\n' + session.System();
  for (const std::string_view line : SplitLines(about)) banner.AddText(std::string{line}.c_str());
  for (const char* name : kServerTypeNames) types.AddText(name);
  // The user holds the engine while the wizard is open, though no command is running.
  session.events.Raise(EngineEvent::BusyState, 1);
  const base::ScopeExit idle{[&] { session.events.Raise(EngineEvent::BusyState, 0); }};
  wizard(session.Owner(), &parser, &banner, &types, &listing, static_cast<int>(parser.type));
  return parser.changed ? S_OK : S_FALSE;
}

}  // namespace ftp

using ftp::kDone;
using ftp::kRefused;
using ftp::ListingParser;

int WINAPI vFtpPars_CustomRuleExists(ListingParser* parser) { return parser && parser->profile.Rule(); }

int WINAPI vFtpPars_DeleteCustomRule(ListingParser* parser) {
  if (!parser) return kRefused;
  parser->profile.DeleteRule();
  parser->rule = {};
  parser->changed = true;
  return kDone;
}

int WINAPI vFtpPars_SetServerData(ListingParser* parser, int serverType) {
  if (!parser || static_cast<size_t>(serverType) >= std::size(ftp::kServerTypeNames)) return kRefused;
  parser->type = ftp::ServerType{serverType};
  return kDone;
}

int WINAPI vFtpPars_GetFirstField(ListingParser* parser) {
  if (!parser) return kRefused;
  parser->nextField = 0;
  return kDone;
}

int WINAPI vFtpPars_GetNextField(ListingParser* parser, ftp::FieldDefinition* field) {
  if (!parser || !field || !parser->Holds({.field = parser->nextField})) return kRefused;
  ftp::FieldInfo place{.field = parser->nextField++};
  parser->Locate(place);
  const ftp::FieldText& text = ftp::kFields[place.field];
  base::CopyText(field->name, text.name);
  lstrcpynA(field->heading, text.heading, field->headingSize);
  lstrcpynA(field->instruction, text.instruction, field->instructionSize);
  field->start = place.start;
  field->length = place.length;
  return kDone;
}

int WINAPI vFtpPars_GetFieldInfo(ListingParser* parser, ftp::FieldInfo* info) {
  if (!parser || !info || !parser->Holds(*info)) return kRefused;
  parser->Locate(*info);
  return kDone;
}

int WINAPI vFtpPars_SetFieldInfo(ListingParser* parser, const ftp::FieldInfo* info) {
  if (!parser || !info || !parser->Holds(*info) || info->start < 0 || info->length < 0) return kRefused;
  parser->rule.Mark(ftp::ListingField{info->field}, parser->samples, info->line, info->start, info->length);
  return kDone;
}

int WINAPI vFtpPars_WizardFinished(ListingParser* parser, BOOL finished) {
  if (!parser || (finished && !parser->rule.Usable())) return kRefused;
  if (!finished) return kDone;
  parser->changed = true;
  return parser->profile.StoreRule(parser->type, parser->rule) ? kDone : kRefused;
}
