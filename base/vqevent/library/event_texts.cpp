#include "base/vqevent/library/event_texts.h"

#include <algorithm>

namespace vqevent {
namespace {

struct Event {
  int id;
  std::string_view text;
};

constexpr Event kEvents[] = {
    {1007, "A window class cannot be registered."},
    {1008, "A window cannot be created."},
    {25000, "Starting as a Windows NT service."},
    {25001, "The service dispatcher failed."},
    {25002, "Starting as an ordinary program."},
    {25003, "The worker thread has ended."},
    {25004, "This version of Windows is not supported."},
    {25005, "Starting as a Windows 95 service process."},
    {25006, "RegisterServiceProcess was not found."},
    {25007, "RegisterServiceProcess failed."},
    {25008, "The key of the server list cannot be opened or created."},
    {25009, "A default server record cannot be written."},
    {25010, "The server list cannot be read."},
    {25011, "The shared status area exists already: another daemon is running."},
    {25012, "The shared status area cannot be created."},
    {25013, "The shared status area cannot be mapped."},
    {25014, "Windows Sockets cannot be started: %1"},
    {25016, "A request to start a server failed."},
    {25017, "A request to stop a server failed."},
    {25018, "A request to change a server's start type failed."},
    {25019, "Cannot listen for the service %1."},
    {25020, "The server library %1 cannot be loaded."},
    {25021, "A thread cannot be started."},
    {25022, "No connection for five seconds."},
    {25023, "Waiting for connections failed: %1"},
    {25024, "Accepting a connection failed: %1"},
    {25025, "There is no room for another connection."},
    {25026, "A connection's thread cannot be started."},
    {25027, "A server library has no stop function."},
    {25028, "Socket %1 cannot be closed: %2"},
    {25029, "The entry point %1 is missing."},
    {25030, "No socket can be made for the service %1."},
    {25031, "Socket %1 cannot be bound."},
    {25032, "The server library %1 cannot be unloaded."},
    {37000, "Found the language library %1."},
    {37001, "There is no language library %1."},
    {37002, "The language library %1 was not found anywhere."},
    {37003, "The language library %1 has version %2, but %3 has version %4."},
    {37004, "Loaded the language library %1, sought as %2."},
    {37005, "The language library %1 cannot be loaded."},
    {37006, "The registry places the language library %1 in %2."},
    {37007, "The language %1 was taken from %2."},
};

}  // namespace

std::string_view EventText(int eventId) {
  const auto event = std::ranges::find(kEvents, eventId, &Event::id);
  return event == std::end(kEvents) ? "" : event->text;
}

}  // namespace vqevent
