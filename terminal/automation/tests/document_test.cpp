#include <cstdlib>

#include "base/com/registration.h"
#include "terminal/automation/object/application.h"
#include "terminal/testing/terminal_test.h"

namespace terminal::automation {
namespace {

class DocumentTest : public TerminalTest {};

TEST_F(DocumentTest, AContainerShowsASessionDocumentInItsFrame) {
  // An ordinary start registers the class and the document type.
  Start().Process().Kill();
  const std::string document = WithSettings({{SettingId::StartupAction, StartupAction::NoConnect}});
  desktop_.Start("doc_container.exe", document);
  const Window frame = Desktop::WaitForWindow({.className = "SuiteTestContainer"});
  const Window terminal = frame.Child({.className = "ksWindow"});
  EXPECT_EQ(terminal.Parent(), frame);
  EXPECT_TRUE(terminal.Visible());

  // Wine keeps a menu to the process that made it, so the session's menus cannot join the container's menu bar
  // here; the container keeps its own.
  EXPECT_EQ(frame.Menu().front().path, "File/Exit");
  if (const char* shot = std::getenv("AUTOMATION_SCREENSHOT")) Desktop::Screenshot().SavePng(shot);
}

}  // namespace
}  // namespace terminal::automation
