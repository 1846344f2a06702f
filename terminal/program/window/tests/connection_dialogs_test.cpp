#include "terminal/resources/connection_setup_ids.h"
#include "terminal/testing/terminal_test.h"

namespace terminal {
namespace {

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The modem dialog refuses a value beyond its limits, keeps what it is given for later runs and shows it again.
TEST_F(TerminalTest, TheModemDialogKeepsTheDefaultsOfModemRequests) {
  const TerminalProgram terminal = Start();
  terminal.Run(CommandId::AdvancedModemConfig);
  const Window dialog = Desktop::WaitForDialog("Modem Settings");
  dialog.Item(IDC_MODEM_INIT).SetText("&F");
  dialog.Item(IDC_MODEM_RETRIES).SetText("3");
  dialog.Item(IDC_MODEM_SPEAKER).Select("Always on");
  dialog.Item(IDC_MODEM_ANSWER_TIMEOUT).SetText("4000");
  dialog.Send(testing::kWmCommand, testing::kIdOk);
  EXPECT_TRUE(dialog.Exists());
  EXPECT_FALSE(Contains(UserFolder().Read("vantor.ini").value_or(""), "Init="));
  dialog.Item(IDC_MODEM_ANSWER_TIMEOUT).SetText("");
  dialog.Command(testing::kIdOk);
  dialog.WaitUntilGone();

  const std::string kept = UserFolder().Read("vantor.ini").value_or("");
  for (const char* line : {"Init=&F", "Retries=3", "Speaker=2"}) EXPECT_TRUE(Contains(kept, line)) << kept;
  EXPECT_FALSE(Contains(kept, "AnswerTimeout")) << kept;

  terminal.Run(CommandId::AdvancedModemConfig);
  const Window again = Desktop::WaitForDialog("Modem Settings");
  EXPECT_EQ(again.Item(IDC_MODEM_INIT).Text(), "&F");
  EXPECT_EQ(again.Item(IDC_MODEM_SPEAKER).Text(), "Always on");
  EXPECT_EQ(again.Item(IDC_MODEM_VOLUME).Text(), "Modem's own");
  again.Command(testing::kIdCancel);
  again.WaitUntilGone();
}

}  // namespace
}  // namespace terminal
