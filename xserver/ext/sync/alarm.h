// Alarms: lasting triggers that send an event each time they fire, and then move their test value on.
#pragma once

#include <span>

#include "xserver/ext/sync/counter.h"

namespace xserver::sync {

bool CreateAlarmResourceTypes();

Status ProcSyncCreateAlarm(ClientRec& client, const AlarmValuesRequest<Minor::CreateAlarm>& request,
                           std::span<uint32_t> values);
Status ProcSyncChangeAlarm(ClientRec& client, const AlarmValuesRequest<Minor::ChangeAlarm>& request,
                           std::span<uint32_t> values);
Status ProcSyncQueryAlarm(ClientRec& client, const IdRequest<Minor::QueryAlarm>& request);
Status ProcSyncDestroyAlarm(ClientRec& client, const IdRequest<Minor::DestroyAlarm>& request);

}  // namespace xserver::sync
