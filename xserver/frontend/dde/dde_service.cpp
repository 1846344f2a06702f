#include "xserver/frontend/dde/dde_service.h"

#include <windows.h>

#include <ddeml.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "base/text.h"
#include "xserver/core/records/gc.h"
#include "xserver/core/records/window.h"
#include "xserver/core/report/report.h"
#include "xserver/core/resources/resources.h"

namespace xserver {
namespace {

constexpr char kServiceName[] = "Vantorel X";
constexpr size_t kNameBuffer = 256;

enum class Topic { QueryColormap, QueryPlaneMask, QueryVisual, Test2, Test3, Test4, Test25 };

struct TopicRow {
  Topic topic;
  const char* name;
  bool advises;
};

constexpr TopicRow kTopics[] = {
    {Topic::QueryColormap, "Query Colormap", true}, {Topic::QueryPlaneMask, "Query PlaneMask", true},
    {Topic::QueryVisual, "Query Visual Id", false}, {Topic::Test2, "Test Topic 2", true},
    {Topic::Test3, "Test Topic 3", true},           {Topic::Test4, "Test Topic 4", true},
    {Topic::Test25, "0x00000025", false},
};

struct DdeState {
  DWORD instance = 0;
  HSZ service = nullptr;
};

DdeState dde;

std::string NameOf(HSZ handle) {
  char name[kNameBuffer] = "";
  DdeQueryStringA(dde.instance, handle, name, sizeof name, CP_WINANSI);
  return name;
}

// String handles are atoms, which keep the case of whoever spelled them first; so case cannot tell names apart.
const TopicRow* FindTopic(HSZ handle) {
  const std::string name = NameOf(handle);
  for (const TopicRow& row : kTopics)
    if (base::EqualsIgnoringCase(name, row.name)) return &row;
  return nullptr;
}

std::optional<long> Answer(Topic topic, XID id) {
  if (topic == Topic::QueryPlaneMask) {
    const GCRec* gc = LookupIDByType(id, kGCResource);
    return gc ? std::optional<long>(static_cast<long>(gc->planemask)) : std::nullopt;
  }
  const WindowRec* window = LookupIDByType(id, kWindowResource);
  if (!window) return std::nullopt;
  if (topic == Topic::QueryColormap) return static_cast<long>(window->Colormap());
  if (topic == Topic::QueryVisual) return static_cast<long>(window->Visual());
  return std::nullopt;
}

HDDEDATA Request(UINT format, HSZ topicName, HSZ item) {
  const TopicRow* topic = FindTopic(topicName);
  if (format != CF_TEXT || !topic) return nullptr;
  const auto id = static_cast<XID>(std::atol(NameOf(item).c_str()));
  const std::optional<long> value = Answer(topic->topic, id);
  if (!value) return nullptr;
  std::string text = base::Format("%ld", *value);
  return DdeCreateDataHandle(dde.instance, reinterpret_cast<BYTE*>(text.data()), static_cast<DWORD>(text.size() + 1), 0,
                             item, CF_TEXT, 0);
}

HDDEDATA CALLBACK DdeCallback(UINT type, UINT format, HCONV, HSZ name1, HSZ name2, HDDEDATA, ULONG_PTR, ULONG_PTR) {
  switch (type) {
    case XTYP_CONNECT:
      return reinterpret_cast<HDDEDATA>(base::EqualsIgnoringCase(NameOf(name2), kServiceName) && FindTopic(name1));
    case XTYP_ADVSTART:
    case XTYP_ADVSTOP: {
      const TopicRow* topic = FindTopic(name1);
      return reinterpret_cast<HDDEDATA>(format == CF_TEXT && topic && topic->advises);
    }
    case XTYP_REQUEST:
    case XTYP_ADVREQ:
      return Request(format, name1, name2);
    default:
      return nullptr;
  }
}

}  // namespace

bool StartDdeServer() {
  if (DdeInitializeA(&dde.instance, &DdeCallback, CBF_FAIL_POKES | CBF_FAIL_EXECUTES, 0) != DMLERR_NO_ERROR) {
    dde.instance = 0;
    ReportErrorMessage(nullptr, Message::DdeFailed);
    return false;
  }
  dde.service = DdeCreateStringHandleA(dde.instance, kServiceName, CP_WINANSI);
  DdeNameService(dde.instance, dde.service, nullptr, DNS_REGISTER);
  return true;
}

void StopDdeServer() {
  if (!dde.instance) return;
  DdeNameService(dde.instance, dde.service, nullptr, DNS_UNREGISTER);
  DdeFreeStringHandle(dde.instance, dde.service);
  DdeUninitialize(dde.instance);
  dde = {};
}

}  // namespace xserver
