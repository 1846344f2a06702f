// The web browser that the test container can play: the service that a document asks its client site for, with the
// connection point of the browser's events. It fires the events that a test asks for and writes what it sees of the
// document's event sink into a log, one line a fact.
#pragma once

#include <windows.h>

#include <exdisp.h>

#include <string>

#include "base/com/ptr.h"

namespace testing::container {

// Null when the container plays no browser.
com::Ptr<IWebBrowserApp> MakeBrowser(const std::string& logFile);

// Events of the browser's event interface, to every sink that is connected.
void FireBeforeNavigate(IWebBrowserApp* browser, const std::string& url);
void FireQuit(IWebBrowserApp* browser);
// Ends every connection, as a browser does that goes away without quitting.
void DropEventSinks(IWebBrowserApp* browser);

}  // namespace testing::container
