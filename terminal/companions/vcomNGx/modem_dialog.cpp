#include <array>
#include <span>

#include "base/win/dialog.h"
#include "base/win/module.h"
#include "terminal/companions/vcomNGx/dialogs.h"
#include "terminal/companions/vcomNGx/environment.h"
#include "terminal/companions/vcomNGx/modem.h"
#include "terminal/resources/connection_setup_ids.h"

namespace terminal::vcom {
namespace {

// The first entry of each list leaves the choice to the modem.
constexpr std::array<UINT, 4> kSpeakerModeTexts = {IDS_MODEM_OWN_CHOICE, IDS_SPEAKER_OFF, IDS_SPEAKER_UNTIL_CONNECTED,
                                                   IDS_SPEAKER_ALWAYS_ON};
constexpr std::array<UINT, 4> kVolumeTexts = {IDS_MODEM_OWN_CHOICE, IDS_VOLUME_LOW, IDS_VOLUME_MEDIUM, IDS_VOLUME_HIGH};

struct NumberField {
  int id;
  std::optional<int> ModemDefaults::*value;
  int most;
};
constexpr NumberField kNumberFields[] = {
    {IDC_MODEM_ANSWER_TIMEOUT, &ModemDefaults::answerTimeoutSeconds, kLongestModemSeconds},
    {IDC_MODEM_RETRIES, &ModemDefaults::retries, kMostModemRetries},
    {IDC_MODEM_RETRY_INTERVAL, &ModemDefaults::retryIntervalSeconds, kLongestModemSeconds},
};

class ModemDialog final : public win::Dialog {
 public:
  ModemDialog() : Dialog(CurrentEnvironment().resources, IDD_MODEM_SETTINGS) {}

 private:
  void OnInit() override {
    const ModemDefaults defaults = ReadModemDefaults();
    Item(IDC_MODEM_INIT).LimitText(kLongestInitText);
    Item(IDC_MODEM_INIT).SetText(defaults.initText);
    for (const NumberField& field : kNumberFields) {
      if (const auto value = defaults.*field.value) Item(field.id).SetNumber(*value);
    }
    Fill(IDC_MODEM_SPEAKER, kSpeakerModeTexts, defaults.speakerMode);
    Fill(IDC_MODEM_VOLUME, kVolumeTexts, defaults.volume);
    Item(IDC_MODEM_SPEAKER_OFF_AFTER_REDIAL).SetChecked(defaults.speakerOffAfterRedial);
    Item(IDC_MODEM_IGNORE_ERRORS).SetChecked(defaults.ignoreModemErrors);
  }

  template <class Choice>
  void Fill(int id, std::span<const UINT> texts, std::optional<Choice> chosen) const {
    const win::ListControl list = List(id);
    for (const UINT text : texts) list.Add(win::LoadText(Resources(), text));
    list.Select(chosen ? static_cast<int>(*chosen) + 1 : 0);
  }

  template <class Choice>
  std::optional<Choice> Chosen(int id) const {
    const int index = List(id).Selection();
    return index > 0 ? std::optional{static_cast<Choice>(index - 1)} : std::nullopt;
  }

  bool OnOk() override {
    ModemDefaults defaults;
    defaults.initText = Item(IDC_MODEM_INIT).Text();
    // The text goes to the modem as it stands, so it may hold no line end or other control.
    if (!IsModemCommandText(defaults.initText)) return Refuse(IDC_MODEM_INIT);
    for (const NumberField& field : kNumberFields) {
      if (Item(field.id).Text().empty()) continue;
      const auto value = Item(field.id).Number();
      if (!value || *value < 0 || *value > field.most) return Refuse(field.id);
      defaults.*field.value = *value;
    }
    defaults.speakerMode = Chosen<SpeakerMode>(IDC_MODEM_SPEAKER);
    defaults.volume = Chosen<SpeakerVolume>(IDC_MODEM_VOLUME);
    defaults.speakerOffAfterRedial = Item(IDC_MODEM_SPEAKER_OFF_AFTER_REDIAL).Checked();
    defaults.ignoreModemErrors = Item(IDC_MODEM_IGNORE_ERRORS).Checked();
    if (SaveModemDefaults(defaults)) return true;
    ShowError(Hwnd(), Error::DirectoryNotWritable);
    return false;
  }

  bool Refuse(int id) const {
    MessageBeep(MB_ICONWARNING);
    Item(id).Focus();
    return false;
  }
};

}  // namespace

bool RunModemDialog(HWND owner) { return ModemDialog{}.RunModal(owner) == IDOK; }

}  // namespace terminal::vcom
