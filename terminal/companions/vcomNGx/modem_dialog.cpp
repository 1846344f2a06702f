/*
 * Lets the user edit the modem defaults in a modal dialog. The stored defaults are loaded when the
 * dialog is built and shown in its controls at the start. OK reads the controls into a copy,
 * checks the text and numbers, and hands the copy over for storing. A value that fails a check
 * here puts the focus on its control and ends that attempt with nothing stored.
 */
#include <optional>
#include <string>

#include "base/enums.h"
#include "base/text.h"
#include "base/win/dialog.h"
#include "base/win/module.h"
#include "terminal/companions/vcomNGx/dialogs.h"
#include "terminal/companions/vcomNGx/environment.h"
#include "terminal/companions/vcomNGx/modem.h"
#include "terminal/resources/connection_setup_ids.h"

namespace terminal::vcom {
namespace {

constexpr size_t kLongestInitText = 60;
// The texts of a list must have consecutive ids in the order of its enum, because an entry's text
// is found by adding its value to the first id.
constexpr int kChoices = 3;  // both of volumes and of speaker modes

struct NumberField {
  int control;
  int ModemDefaults::*value;
  ModemLimits limits;
};

// Filling and checking both walk this table, so a row ties a control to its member and limits: 100
// retries are refused, since that row ends at 99.
constexpr NumberField kNumberFields[] = {
    {IDC_MODEM_ANSWER_TIMEOUT, &ModemDefaults::answerTimeoutSeconds, kAnswerTimeoutLimits},
    {IDC_MODEM_RETRIES, &ModemDefaults::retries, kRetryLimits},
    {IDC_MODEM_RETRY_INTERVAL, &ModemDefaults::retryIntervalSeconds, kRetryIntervalLimits},
};

// A choice list whose first entry leaves the choice to the modem.
template <class Choice>
void FillChoices(const win::ListControl& list, int firstText, const std::optional<Choice>& chosen) {
  const HMODULE resources = CurrentEnvironment().resources;
  list.Add(win::LoadText(resources, IDS_MODEM_OWN_SETTING));
  for (int value = 0; value < kChoices; ++value) list.Add(win::LoadText(resources, firstText + value));
  // Entry 0 stands for an empty optional and shifts the values by one: AlwaysOn, 2, is entry 3.
  list.Select(chosen ? base::ToNumber(*chosen) + 1 : 0);
}

template <class Choice>
std::optional<Choice> ReadChoice(const win::ListControl& list) {
  // The reverse of FillChoices: entry 3 gives 2, while entry 0 or a negative selection gives an
  // empty optional.
  const int selection = list.Selection();
  return selection > 0 ? std::optional{static_cast<Choice>(selection - 1)} : std::nullopt;
}

class ModemDialog final : public win::Dialog {
 public:
  ModemDialog() : Dialog(CurrentEnvironment().resources, IDD_MODEM_SETUP), defaults_(LoadModemDefaults()) {}

 private:
  void OnInit() override {
    Item(IDC_MODEM_INIT).LimitText(kLongestInitText);
    Item(IDC_MODEM_INIT).SetText(defaults_.initText);
    for (const NumberField& field : kNumberFields) Item(field.control).SetNumber(defaults_.*field.value);
    FillChoices(List(IDC_MODEM_VOLUME), IDS_MODEM_VOLUME_FIRST, defaults_.volume);
    FillChoices(List(IDC_MODEM_SPEAKER), IDS_MODEM_SPEAKER_FIRST, defaults_.speakerMode);
  }

  // A field that cannot be taken says why and gets the focus.
  bool Refuse(int control) const {
    ShowError(Hwnd(), Error::InvalidValue);
    Item(control).Focus();
    return false;
  }

  bool OnOk() override {
    ModemDefaults edited = defaults_;
    edited.initText = std::string{base::Trim(Item(IDC_MODEM_INIT).Text())};
    if (!IsModemCommandText(edited.initText)) return Refuse(IDC_MODEM_INIT);
    for (const NumberField& field : kNumberFields) {
      const auto number = Item(field.control).Number();
      if (!number || *number < field.limits.lowest || *number > field.limits.highest) return Refuse(field.control);
      edited.*field.value = *number;
    }
    edited.volume = ReadChoice<SpeakerVolume>(List(IDC_MODEM_VOLUME));
    edited.speakerMode = ReadChoice<SpeakerMode>(List(IDC_MODEM_SPEAKER));
    return SaveModemDefaults(edited) || Refuse(IDC_MODEM_INIT);
  }

  ModemDefaults defaults_;
};

}  // namespace

bool RunModemDialog(HWND owner) { return ModemDialog().RunModal(owner) == IDOK; }

}  // namespace terminal::vcom
