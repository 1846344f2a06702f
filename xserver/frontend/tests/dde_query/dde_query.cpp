// A DDE client for the tests: dde_query SERVICE TOPIC ITEM OUTPUT writes the answer of one request into OUTPUT.
// Exits with 0 when answered, 1 when the conversation was refused, 2 when the request was.
#include <windows.h>

#include <ddeml.h>

#include <fstream>
#include <string>

namespace {

constexpr DWORD kTimeoutMillis = 5000;

HDDEDATA CALLBACK Ignore(UINT, UINT, HCONV, HSZ, HSZ, HDDEDATA, ULONG_PTR, ULONG_PTR) { return nullptr; }

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) return 3;
  DWORD instance = 0;
  if (DdeInitializeA(&instance, &Ignore, APPCMD_CLIENTONLY, 0) != DMLERR_NO_ERROR) return 3;
  const HSZ service = DdeCreateStringHandleA(instance, argv[1], CP_WINANSI);
  const HSZ topic = DdeCreateStringHandleA(instance, argv[2], CP_WINANSI);
  const HSZ item = DdeCreateStringHandleA(instance, argv[3], CP_WINANSI);
  int result = 1;
  if (const HCONV conversation = DdeConnect(instance, service, topic, nullptr)) {
    result = 2;
    if (const HDDEDATA data =
            DdeClientTransaction(nullptr, 0, conversation, item, CF_TEXT, XTYP_REQUEST, kTimeoutMillis, nullptr)) {
      DWORD size = 0;
      const BYTE* bytes = DdeAccessData(data, &size);
      std::ofstream{argv[4], std::ios::binary}.write(reinterpret_cast<const char*>(bytes), size);
      DdeUnaccessData(data);
      DdeFreeDataHandle(data);
      result = 0;
    }
    DdeDisconnect(conversation);
  }
  // String handles are global atoms, which outlive the process unless freed.
  for (const HSZ name : {item, topic, service}) DdeFreeStringHandle(instance, name);
  DdeUninitialize(instance);
  return result;
}
