// The questions that the engine asks the user.
#pragma once

#include <optional>
#include <string>

#include "ftp/common/settings.h"
#include "protocols/ftp/client.h"

namespace ftp {

// False when the user cancels.
bool AskForLogin(HWND owner, std::string& address, Credentials& login);
bool ConfirmDelete(HWND owner, const std::string& what);

template <class Choice>
struct Answer {
  Choice choice;
  bool forAll;
};
// Nothing when the user cancels.
std::optional<Answer<IfExists>> AskIfExists(HWND owner, const std::string& path);
std::optional<Answer<DataType>> AskForType(HWND owner, const std::string& name);

}  // namespace ftp
