// One print job at a time: a text job whose lines GDI draws page by page, or a raw job whose
// bytes go unchanged to the spooler.
#pragma once

#include <windows.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/win/handles.h"
#include "xserver/ext/print/print_protocol.h"

namespace xserver::print {

class PrintJob {
 public:
  // Null when the printer could not be opened for either kind of job.
  static std::unique_ptr<PrintJob> Open(uint32_t flags, uint16_t copies, const std::string& printer);
  ~PrintJob();

  uint32_t Flags() const { return flags_; }
  const DeviceValues& Values() const { return values_; }
  bool Open() const { return dc_ || printer_; }
  // False when the spooler did not take all the bytes.
  bool Write(std::string_view data);
  void End();

 private:
  explicit PrintJob(uint32_t flags) : flags_(flags) {}
  bool OpenText(uint16_t copies, const std::string& printer);
  bool OpenRaw(const std::string& printer);
  void DrawLine(std::string_view line);

  uint32_t flags_;
  DeviceValues values_{};
  win::Dc dc_;
  HANDLE printer_ = nullptr;
  int lineHeight_ = 1;
  int linesPerPage_ = 1;
  int lineIndex_ = 0;
  bool pageOpen_ = false;
};

}  // namespace xserver::print
