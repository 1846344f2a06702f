// Converting a trace file into its report in the program: the file input, the report file, the progress dialog with
// its Cancel button, and the messages of a failed conversion.
#pragma once

#include <windows.h>

#include <string>

namespace xserver::trace {

class TraceFilter;

// The filter that the next conversion uses; the trace dialog loads it before each one.
TraceFilter& CurrentTraceFilter();
// Resets the filter and loads the file; without a path only the defaults. Reports 108 when the file cannot be read.
bool OpenTraceFilter(const std::string* path, HWND owner);
bool SaveTraceFilter(const std::string& path);

// Reports its failures itself. The message loop keeps running meanwhile.
void ConvertTraceFile(const std::string& traceFile, const std::string& outputFile, const std::string& filterName,
                      HINSTANCE instance, HWND owner);
// Asks a running conversion to end after its current record.
void CancelTraceConversion();
bool TraceConversionRunning();

// Hands every waiting message to the dialogs and the windows.
void PumpTraceMessages();

}  // namespace xserver::trace
