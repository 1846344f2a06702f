#include "terminal/companions/xfrk6x/support/status_calls.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>

#include "base/enums.h"
#include "base/path.h"
#include "terminal/companions/usek6x/language.h"
#include "terminal/companions/usek6x/progress_window.h"
#include "terminal/resources/library_transfer_ids.h"

namespace terminal::xfer {
namespace {

UINT_PTR CopyOut(std::string_view text, char* buffer, UINT_PTR size) {
  if (!buffer || size == 0) return 0;
  const size_t length = std::min<size_t>(text.size(), size - 1);
  std::copy_n(text.data(), length, buffer);
  buffer[length] = '\0';
  return length;
}

}  // namespace

StatusObject* FailureWithoutSession(Status status) {
  // One for each status, so that a caller that keeps the answer until it asks about it reads what it was given.
  static StatusObject failures[256];
  StatusObject& failure = failures[base::ToNumber(status)];
  failure.status = status;
  return &failure;
}

UINT_PTR StatusCode(const StatusObject* object) { return object ? base::ToNumber(object->status) : 0; }

UINT_PTR StatusText(const StatusObject* object, char* buffer, UINT_PTR size) {
  return CopyOut(usek::TextById(IDS_XFER_STATUSES + static_cast<UINT>(StatusCode(object))), buffer, size);
}

UINT_PTR ExtendedStatusCode(const StatusObject* object) { return object && *object->detail ? StatusCode(object) : 0; }

UINT_PTR ExtendedStatusText(const StatusObject* object, char* buffer, UINT_PTR size) {
  return CopyOut(object ? object->detail : "", buffer, size);
}

std::string InFolder(const char* folder, const char* name) {
  const std::string_view given = name ? name : "";
  if (!folder || !*folder || base::IsAbsolutePath(given)) return std::string{given};
  std::string path = folder;
  if (given.empty()) return path;
  if (!path.ends_with('\\') && !path.ends_with('/')) path += '\\';
  return path + std::string{given};
}

void ShowInProgressWindow(HWND window, StatusEvent event, const StatusReport* report) {
  if (!window) return;
  // A stage of a server or of a cancel is shown in words in place of the activity.
  constexpr std::pair<StatusEvent, UINT> kStages[] = {{StatusEvent::ServerStarting, IDS_XFER_SERVER_STARTING},
                                                      {StatusEvent::Cancelling, IDS_XFER_CANCELLING},
                                                      {StatusEvent::ServerStopping, IDS_XFER_SERVER_STOPPING}};
  if (const auto stage = std::ranges::find(kStages, event, &std::pair<StatusEvent, UINT>::first);
      stage != std::end(kStages)) {
    const std::string text = usek::TextById(stage->second);
    const usek::ProgressMessage shown{"", text.c_str(), 0, 0, report ? report->errors : 0};
    SendMessageA(window, usek::kShowProgress, 0, reinterpret_cast<LPARAM>(&shown));
    return;
  }
  if (!report || event != StatusEvent::Progress) return;
  const usek::ProgressMessage shown{report->fileName, *report->fileName ? report->activity : "",
                                    static_cast<std::int64_t>(report->done), static_cast<std::int64_t>(report->total),
                                    report->errors};
  SendMessageA(window, usek::kShowProgress, 0, reinterpret_cast<LPARAM>(&shown));
}

}  // namespace terminal::xfer
