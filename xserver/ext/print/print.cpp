/*
 * Serves a printing extension with one open job at a time for the whole server. ProcEnable opens
 * printing for everyone or, in the mode with an access text, for the asking client alone;
 * ProcCreateJob then puts a PrintJob into the resource table, and ProcWriteJob feeds it. Both
 * ProcEndJob and the freeing of the resource end a job through CloseJob. The shared state holds
 * the job type, the common enabling and whether a job is open, and XPrintReset clears it.
 */
#include "xserver/ext/print/print.h"

#include <algorithm>

#include "xserver/core/dispatch/extensions.h"
#include "xserver/core/dispatch/privates.h"
#include "xserver/core/dispatch/reply.h"
#include "xserver/core/resources/resources.h"
#include "xserver/core/settings/settings.h"
#include "xserver/ext/print/print_jobs.h"

namespace xserver {
namespace print {
namespace {

constexpr std::string_view kName = "ZYV_XPrint";

struct State {
  ResourceType<PrintJob> type;
  bool enabled = false;  // for everyone, where no access text is asked for
  bool jobOpen = false;
};

State state;

// In the mode that asks for the access text, each client shows it for itself.
// The client private that says whether the client gave the access text.
int acceptedIndex = -1;

// Read from the settings on each call; a number above 2 counts as 2.
PrintMode Mode() { return static_cast<PrintMode>(std::min(ActiveSetting(Setting::PrintMode), 2)); }

bool PrintingEnabled(const ClientRec& client) {
  if (Mode() != PrintMode::WithAccessText) return state.enabled;
  const bool* accepted = PrivateOf<bool>(client, acceptedIndex);
  // A null pointer counts as not accepted.
  return accepted && *accepted;
}

// The text up to its NUL, which must lie within the bytes.
std::optional<std::string> TerminatedText(std::span<const uint8_t> bytes) {
  // What follows the first NUL is dropped, so the bytes of lp with two NULs behind them give lp.
  const auto end = std::ranges::find(bytes, 0);
  if (end == bytes.end()) return std::nullopt;
  return std::string(bytes.begin(), end);
}

// Compares every byte, whatever the first difference.
bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned difference = 0;
  for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<uint8_t>(a[i] ^ b[i]);
  return difference == 0;
}

Status ProcQueryVersion(ClientRec& client, const BareReq<Minor::QueryVersion>&) {
  return SendReply(client, Reply<Minor::QueryVersion>{.first = kMajorVersion, .second = kMinorVersion});
}

Status ProcEnable(ClientRec& client, const TailReq<Minor::Enable>&, std::span<uint8_t> tail) {
  const std::optional<std::string> text = TerminatedText(tail);
  if (!text) return BadLength;
  bool accepted = true;
  if (Mode() == PrintMode::WithAccessText) {
    // Without an access text nobody is entitled.
    const std::string& expected = ActiveSetting(StringSetting::PrintAccessText);
    accepted = !expected.empty() && SameText(*text, expected);
    // A wrong text overwrites an earlier acceptance, so the client loses its access. The refusal
    // is told in the reply, not as an error.
    if (bool* kept = PrivateOf<bool>(client, acceptedIndex)) *kept = accepted;
  } else {
    // In the other modes the text's content does not count, and one call enables every client
    // until XPrintReset.
    state.enabled = true;
  }
  const EnableResult result = accepted ? EnableResult::Accepted : EnableResult::Refused;
  return SendReply(client, Reply<Minor::Enable>{.first = static_cast<uint32_t>(result)});
}

Status ProcCreateJob(ClientRec& client, const CreateJobReq& request, std::span<uint8_t> tail) {
  const std::optional<std::string> printer = TerminatedText(tail);
  if (!printer) return BadLength;
  // Refuses a second job while one is open, whichever client owns it.
  if (state.jobOpen || !PrintingEnabled(client)) return BadAccess;
  if (!LegalNewID(request.job, client)) return BadIDChoice;
  std::unique_ptr<PrintJob> job = PrintJob::Open(request.flags, static_cast<uint16_t>(request.copies), *printer);
  if (!job) return client.Fail(BadIDChoice, 0);
  // The table owns the job from here. A failing AddResource calls FreePrintJob, which closes and
  // deletes it, so it must not be deleted again.
  if (!AddResource(request.job, state.type, job.release())) return BadAlloc;
  state.jobOpen = true;
  return Success;
}

PrintJob* LookupJob(ClientRec& client, XID id) {
  PrintJob* job = SecurityLookupIDByType(client, id, state.type, Access::Write);
  if (!job) client.errorValue = id;
  return job;
}

Status ProcWriteJob(ClientRec& client, const WriteJobReq& request, std::span<uint8_t> tail) {
  // The tail is padded to a multiple of four, so 5 bytes of data arrive as 8. byteCount gives the
  // true length and must fit before first() may cut the span.
  if (request.byteCount > tail.size()) return BadLength;
  PrintJob* job = LookupJob(client, request.job);
  if (!job || !job->Open()) return client.Fail(BadDrawable, request.job);
  return job->Write(TextOf(tail.first(request.byteCount))) ? Success : BadAlloc;
}

Status ProcSetJobValue(ClientRec& client, const SetJobValueReq& request) {
  return LookupJob(client, request.job) ? Success : BadDrawable;
}

void CloseJob(PrintJob& job) {
  // Keeps a second close from clearing the flag for another job: if job A has ended and B is open,
  // freeing A must leave jobOpen set.
  if (!job.Open()) return;
  job.End();
  state.jobOpen = false;
}

Status ProcEndJob(ClientRec& client, const WordReq<Minor::EndJob>& request) {
  PrintJob* job = LookupJob(client, request.word);
  if (!job) return BadDrawable;
  // The ended job stays in the table until its id is freed, so its attributes can still be asked
  // for.
  CloseJob(*job);
  return Success;
}

Status ProcListPrinters(ClientRec& client, const WordTailReq<Minor::ListPrinters>& request, std::span<uint8_t>) {
  const std::string& name = ActiveSetting(StringSetting::PrinterDevice);
  // A client that is not enabled gets the same answer as one on a server with no printer named.
  if (!PrintingEnabled(client) || name.empty()) return SendReply(client, ListPrintersReply{}, std::array<uint8_t, 4>{});
  if (request.word == 0) return SendReply(client, ListPrintersReply{});
  return SendReply(client, ListPrintersReply{.count = 1}, name + '\0');
}

Status ProcGetJobAttributes(ClientRec& client, const WordReq<Minor::GetJobAttributes>& request) {
  const PrintJob* job = LookupJob(client, request.word);
  if (!job) return BadDrawable;
  return SendReply(client, GetJobAttributesReply{.flags = job->Flags(), .values = job->Values()});
}

Status ProcEcho(ClientRec& client, const WordTailReq<Minor::Echo>& request, std::span<uint8_t> tail) {
  if (request.word > tail.size()) return BadLength;
  return SendReply(client, Reply<Minor::Echo>{.first = request.word}, tail.first(request.word));
}

Status ProcTest(ClientRec& client, const WordReq<Minor::Test>&) {
  return SendReply(client, Reply<Minor::Test>{.first = kTestAnswer}, std::string(kTestText, sizeof kTestText));
}

Status ProcNoOp(ClientRec&, const WordTailReq<Minor::NoOp>&, std::span<uint8_t>) { return Success; }

// Also runs when the owning client goes away, which ends a job left open and lets another start.
void FreePrintJob(PrintJob& job, XID) {
  CloseJob(job);
  delete &job;
}

constexpr RequestEntry kRequests[] = {
    Handle<ProcQueryVersion>(), Handle<ProcEnable>(), Handle<ProcCreateJob>(),    Handle<ProcWriteJob>(),
    Handle<ProcSetJobValue>(),  Handle<ProcEndJob>(), Handle<ProcListPrinters>(), Handle<ProcGetJobAttributes>(),
    Handle<ProcEcho>(),         Handle<ProcTest>(),   Handle<ProcNoOp>()};

void XPrintReset(ExtensionEntry&) { state = {}; }

}  // namespace
}  // namespace print

void XPrintExtensionInit() {
  using namespace print;
  if (Mode() != PrintMode::Off) {
    acceptedIndex = AllocateClientPrivateIndex();
    AllocateClientPrivate(acceptedIndex, sizeof(bool));
    state.type = CreateNewResourceType(&FreePrintJob);
    // Jobs could not be recorded without a resource type, so the extension is then not offered.
    if (state.type)
      AddExtension({.name = kName,
                    .eventCount = kEventCount,
                    .requests = kRequests,
                    .closeDown = XPrintReset,
                    .minorOpcode = StandardMinorOpcode});
  }
  // Reached in every mode, even when the extension was not added.
  DeclareExtensionSecurity(kName, true);
}

}  // namespace xserver
