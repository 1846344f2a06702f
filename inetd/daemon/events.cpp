#include "inetd/daemon/events.h"

#include "base/enums.h"
#include "base/vqevent/report.h"

namespace inetd {
namespace {

using enum vqevent::Word;

template <class... Words>
void Report(Event event, Words... words) {
  VqReportEvent(vqevent::Source::Daemon, base::ToNumber(event), words..., kEnd);
}

}  // namespace

void ReportInformation(Event event) { Report(event, kInformation); }
void ReportError(Event event) { Report(event, kError); }
void ReportError(Event event, const char* name) { Report(event, kError, kText, name); }
void ReportWinsockError(Event event, int error) { Report(event, kWinsockError, error, kError); }
void ReportBindFailed(SOCKET socket) { Report(Event::BindFailed, kError, kNumber, static_cast<int>(socket)); }

void ReportCloseFailed(SOCKET socket, int error) {
  Report(Event::CloseSocketFailed, kError, kNumber, static_cast<int>(socket), kWinsockError, error);
}

}  // namespace inetd
