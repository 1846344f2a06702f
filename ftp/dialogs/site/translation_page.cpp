#include "ftp/dialogs/site/translation_page.h"

#include <span>

#include "ftp/resources/dialogs/ids.h"

namespace ftp {
namespace {

using Server = ServerCharacterSet;
using Option = TranslationOption;

// The spin's range; what is typed is stored as it stands.
constexpr int kNarrowestTab = 1;
constexpr int kWidestTab = 20;

struct OptionControl {
  int id;
  Option option;
};

constexpr OptionControl kPageFlags[] = {
    {IDC_SPACES_TO_TABS, Option::SpacesToTabs}, {IDC_READ_CTRL_Z, Option::ReadCtrlZ},
    {IDC_TABS_TO_SPACES, Option::TabsToSpaces}, {IDC_WRITE_CTRL_Z, Option::WriteCtrlZ},
    {IDC_DELETE_SPACES, Option::DeleteSpaces},
};

constexpr OptionControl kSetFlags[] = {
    {IDC_TRANSLATE_FILES, Option::TranslateFiles},
    {IDC_TRANSLATE_MESSAGES, Option::TranslateMessages},
    {IDC_DETECT_KANJI, Option::DetectServerKanji},
    {IDC_ROMAN8_TO_ISO7, Option::Roman8ToIso7},
    {IDC_ISO7_TO_ROMAN8, Option::Iso7ToRoman8},
    {IDC_MCS_TO_NRC, Option::McsToNrc},
    {IDC_NRC_TO_MCS, Option::NrcToMcs},
    {IDC_WIDEN_KATAKANA, Option::WidenKatakana},
    {IDC_NARROW_KATAKANA, Option::NarrowKatakana},
};

constexpr OptionControl kSetLists[] = {
    {IDC_CLIENT_SET, Option::ClientSet}, {IDC_SERVER_SET, Option::ServerSet}, {IDC_NATIONAL_SET, Option::NationalSet}};

void ExchangeFlags(DataExchange& data, std::span<const OptionControl> controls, CTranslationOptions& options) {
  for (const auto& [id, option] : controls) {
    BOOL on = options.Flag(option);
    data.Check(id, on);
    if (data.Saving()) options.SetFlag(option, on);
  }
}

// Each list's strings have consecutive ids, in these orders.
constexpr ClientCharacterSet kClientSets[] = {
    ClientCharacterSet::Dos,           ClientCharacterSet::WindowsDefault,  ClientCharacterSet::WindowsAnsi,
    ClientCharacterSet::WindowsLatin2, ClientCharacterSet::WindowsCyrillic, ClientCharacterSet::WindowsGreek,
    ClientCharacterSet::Yuascii,       ClientCharacterSet::Dos852,
};

constexpr NationalSet kNationalSets[] = {
    NationalSet::UsAscii,      NationalSet::Danish,    NationalSet::Dutch,       NationalSet::CanadianEnglish,
    NationalSet::Finnish,      NationalSet::Flemish,   NationalSet::French,      NationalSet::CanadianFrench,
    NationalSet::SwissFrench,  NationalSet::German,    NationalSet::SwissGerman, NationalSet::Italian,
    NationalSet::SpanishLatin, NationalSet::Norwegian, NationalSet::Portuguese,  NationalSet::SpanishEuropean,
    NationalSet::Swedish,      NationalSet::British,
};

// In the order of their codes, except that code page 866 follows YUASCII.
std::vector<Server> ServerSets() {
  std::vector<Server> sets;
  for (Server set = Server::DecSupplemental; set <= Server::ThaiPrime; set = Server{static_cast<int>(set) + 1}) {
    if (set != Server::Pc866) sets.push_back(set);
    if (set == Server::Yuascii) sets.push_back(Server::Pc866);
  }
  return sets;
}

class CCharacterSetsDlg final : public CHelpDialog {
 public:
  explicit CCharacterSetsDlg(CTranslationOptions& options) : CHelpDialog(IDD_CHARACTER_SETS), options_(options) {}

 private:
  void Exchange(DataExchange& data) override {
    ExchangeFlags(data, kSetFlags, options_);
    for (const auto& [id, option] : kSetLists) {
      int32_t code = options_.Number(option);
      data.Combo(id, code);
      if (data.Saving()) options_.SetNumber(option, code);
    }
  }

  void Fill(int id, UINT firstString, const auto& codes) const {
    for (const auto code : codes) List(id).Add(UiText(firstString++), static_cast<LPARAM>(code));
  }

  void OnInit() override {
    Fill(IDC_SERVER_SET, IDS_FIRST_SERVER_SET, ServerSets());
    Fill(IDC_CLIENT_SET, IDS_FIRST_CLIENT_SET, kClientSets);
    Fill(IDC_NATIONAL_SET, IDS_FIRST_NATIONAL_SET, kNationalSets);
    LoadControls();
    UpdateEnabling();
  }

  void OnCommand(int, int code) override {
    if (code == BN_CLICKED || code == CBN_SELCHANGE) UpdateEnabling();
  }

  void UpdateEnabling() const {
    const auto either = [&](int a, int b) { return Item(a).Checked() || Item(b).Checked(); };
    const bool on = either(IDC_TRANSLATE_FILES, IDC_TRANSLATE_MESSAGES);
    Enable({IDC_SERVER_SET, IDC_CLIENT_SET}, on);
    const auto chosen = List(IDC_SERVER_SET).SelectedData();
    if (on && (!chosen || !List(IDC_CLIENT_SET).SelectedData())) return;

    const auto set = static_cast<Server>(chosen.value_or(0));
    const bool dec = on && (set == Server::DecSupplemental || set == Server::IsoLatin1);
    const bool hp = on && set == Server::HpRoman8;
    Enable({IDC_MCS_TO_NRC, IDC_NRC_TO_MCS}, dec);
    Enable({IDC_ROMAN8_TO_ISO7, IDC_ISO7_TO_ROMAN8}, hp);
    Enable({IDC_WIDEN_KATAKANA, IDC_NARROW_KATAKANA, IDC_DETECT_KANJI},
           on && set >= Server::Jis1990 && set <= Server::Euc);
    Item(IDC_NATIONAL_SET)
        .Enable((dec && either(IDC_MCS_TO_NRC, IDC_NRC_TO_MCS)) ||
                (hp && either(IDC_ROMAN8_TO_ISO7, IDC_ISO7_TO_ROMAN8)));
  }

  CTranslationOptions& options_;
};

}  // namespace

CSiteTranslationPage::CSiteTranslationPage(CTranslationOptions& options)
    : CHelpPropertyPage(IDD_SITE_TRANSLATION), options_(options) {}

void CSiteTranslationPage::Exchange(DataExchange& data) {
  ExchangeFlags(data, kPageFlags, options_);
  int32_t spaces = options_.Number(Option::SpacesPerTab);
  data.Number(IDC_SPACES_PER_TAB, spaces);
  if (data.Saving()) options_.SetNumber(Option::SpacesPerTab, spaces);
}

void CSiteTranslationPage::OnInit() {
  SetSpin(IDC_TAB_SPIN, kNarrowestTab, kWidestTab, options_.Number(Option::SpacesPerTab));
  LoadControls();
}

void CSiteTranslationPage::OnCommand(int id, int) {
  if (id == IDC_CHARACTER_SETS && CCharacterSetsDlg{options_}.RunModal(Hwnd()) == IDOK) SetModified();
}

}  // namespace ftp
