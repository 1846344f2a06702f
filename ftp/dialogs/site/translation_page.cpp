#include "ftp/dialogs/site/translation_page.h"

#include "ftp/resources/dialogs/ids.h"

namespace ftp {
namespace {

using Server = ServerCharacterSet;

constexpr int kNarrowestTab = 1;
constexpr int kWidestTab = 20;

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
    data.Check(IDC_TRANSLATE_FILES, options_.translateFiles);
    data.Check(IDC_TRANSLATE_MESSAGES, options_.translateMessages);
    data.Check(IDC_DETECT_KANJI, options_.detectServerKanji);
    data.Combo(IDC_CLIENT_SET, options_.clientSet);
    data.Combo(IDC_SERVER_SET, options_.serverSet);
    data.Combo(IDC_NATIONAL_SET, options_.nationalSet);
    data.Check(IDC_ROMAN8_TO_ISO7, options_.clientRoman8ToIso7);
    data.Check(IDC_ISO7_TO_ROMAN8, options_.serverIso7ToRoman8);
    data.Check(IDC_MCS_TO_NRC, options_.clientMcsToNrc);
    data.Check(IDC_NRC_TO_MCS, options_.serverNrcToMcs);
    data.Check(IDC_WIDEN_KATAKANA, options_.clientKatakana);
    data.Check(IDC_NARROW_KATAKANA, options_.serverKatakana);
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
  data.Check(IDC_TABS_TO_SPACES, options_.clientTabsToSpaces);
  data.Number(IDC_SPACES_PER_TAB, options_.clientSpacesPerTab, kNarrowestTab, kWidestTab);
  data.Check(IDC_READ_CTRL_Z, options_.clientReadCtrlZ);
  data.Check(IDC_SPACES_TO_TABS, options_.serverSpacesToTabs);
  data.Check(IDC_WRITE_CTRL_Z, options_.serverWriteCtrlZ);
  data.Check(IDC_DELETE_SPACES, options_.serverDeleteSpaces);
}

void CSiteTranslationPage::OnInit() {
  SetSpin(IDC_TAB_SPIN, kNarrowestTab, kWidestTab, options_.clientSpacesPerTab);
  LoadControls();
}

void CSiteTranslationPage::OnCommand(int id, int) {
  if (id == IDC_CHARACTER_SETS && CCharacterSetsDlg{options_}.RunModal(Hwnd()) == IDOK) SetModified();
}

}  // namespace ftp
