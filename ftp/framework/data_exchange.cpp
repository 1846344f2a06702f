#include "ftp/framework/data_exchange.h"

#include <utility>

#include "base/text.h"
#include "ftp/framework/resources/ids.h"

namespace ftp {

void DataExchange::Fail(int id, const std::string& message, UINT style) {
  if (std::exchange(failed_, true)) return;
  ShowMessage(dialog_.Hwnd(), message, style);
  dialog_.Item(id).Focus();
}

void DataExchange::Text(int id, std::string& text) {
  if (!saving_) dialog_.Item(id).SetText(text);
  if (Saving()) text = dialog_.Item(id).Text();
}

void DataExchange::Text(int id, CFtpString& text) {
  if (!saving_) dialog_.Item(id).SetText(text.String());
  if (Saving()) text = dialog_.Item(id).Text();
}

void DataExchange::Check(int id, BOOL& on) {
  if (!saving_) dialog_.Item(id).SetChecked(on);
  if (Saving()) on = dialog_.Item(id).Checked();
}

void DataExchange::Number(int id, int32_t& number, int32_t least, int32_t most) {
  if (!saving_) dialog_.Item(id).SetNumber(number);
  if (!Saving()) return;
  const auto typed = base::ParseNumber<int32_t>(base::Trim(dialog_.Item(id).Text()));
  if (!typed) return Fail(id, UiText(IDS_ENTER_INTEGER));
  if (*typed < least || *typed > most)
    return Fail(id, UiText(IDS_ENTER_INTEGER_BETWEEN, {std::to_string(least), std::to_string(most)}));
  number = *typed;
}

}  // namespace ftp
