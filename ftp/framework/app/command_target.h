// Commands of menus, tool bars and accelerators, and the handlers that say whether each is possible.
#pragma once

#include <windows.h>

namespace ftp {

// What an update handler says of one command. A handler that is asked for the pop-up entry whose
// first item the command is sees `popup` set; it then enables or disables the whole entry.
class CommandUi {
 public:
  explicit CommandUi(UINT id, bool popup = false) : id_(id), popup_(popup) {}

  UINT Id() const { return id_; }
  bool ForPopup() const { return popup_; }

  void Enable(bool on = true) { enabled_ = on; }
  void SetCheck(bool on = true) { checked_ = on, radio_ = false; }
  void SetRadio(bool on = true) { checked_ = on, radio_ = true; }

  bool Enabled() const { return enabled_; }
  bool Checked() const { return checked_; }
  bool Radio() const { return radio_; }

 private:
  UINT id_;
  bool popup_;
  bool enabled_ = true;
  bool checked_ = false;
  bool radio_ = false;
};

// Each returns true when it has dealt with the command, so that it goes no further.
class CommandTarget {
 public:
  virtual ~CommandTarget() = default;
  virtual bool OnCommand(UINT /*id*/) { return false; }
  virtual bool OnUpdateCommand(CommandUi& /*ui*/) { return false; }
};

}  // namespace ftp
