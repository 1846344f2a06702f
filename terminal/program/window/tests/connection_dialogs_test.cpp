/*
 * Drives the running program's modem dialog from outside and compares it with the registry. One
 * refused value must hold back the store, the corrected set is stored on OK, and a second opening
 * has to show the stored values again.
 */
#include "terminal/resources/connection_setup_ids.h"
#include "terminal/testing/terminal_test.h"

namespace terminal {
namespace {

// Where the terminal keeps the values of its communications.
constexpr char kCommunicationsKey[] = "HKCU\\Software\\Vantorel\\Kesta\\Communications";

// The modem dialog stores nothing while a value is refused, keeps what it is given for later runs and shows it again.
TEST_F(TerminalTest, TheModemDialogKeepsTheDefaultsOfModemRequests) {
  const TerminalProgram terminal = Start();
  terminal.Run(CommandId::AdvancedModemConfig);
  const Window dialog = Desktop::WaitForDialog("Advanced Modem Settings");
  dialog.Item(IDC_MODEM_INIT).SetText("&F");
  dialog.Item(IDC_MODEM_RETRIES).SetText("3");
  dialog.Item(IDC_MODEM_SPEAKER).Select("Always on");
  // 256 is what OK refuses here: the same dialog is accepted once this one field holds 10.
  dialog.Item(IDC_MODEM_RETRY_INTERVAL).SetText("256");
  dialog.Command(testing::kIdOk);
  EXPECT_FALSE(Desktop::AnswerMessageBox().empty());
  EXPECT_TRUE(dialog.Exists());
  EXPECT_EQ(Desktop::ReadRegistry(kCommunicationsKey, "ModemInit"), std::nullopt);
  dialog.Item(IDC_MODEM_RETRY_INTERVAL).SetText("10");
  dialog.Command(testing::kIdOk);
  dialog.WaitUntilGone();

  EXPECT_EQ(Desktop::ReadRegistry(kCommunicationsKey, "ModemInit"), "&F");
  EXPECT_EQ(Desktop::ReadRegistry(kCommunicationsKey, "ModemRetries"), "3");
  EXPECT_EQ(Desktop::ReadRegistry(kCommunicationsKey, "ModemRetryInterval"), "10");
  // The list's choice is stored as a number, so "Always on" is kept as 2. The volume was never
  // touched and gets no value at all, which the second opening shows as "The modem's own".
  EXPECT_EQ(Desktop::ReadRegistry(kCommunicationsKey, "ModemSpeaker"), "2");
  EXPECT_EQ(Desktop::ReadRegistry(kCommunicationsKey, "ModemVolume"), std::nullopt);

  terminal.Run(CommandId::AdvancedModemConfig);
  const Window again = Desktop::WaitForDialog("Advanced Modem Settings");
  EXPECT_EQ(again.Item(IDC_MODEM_INIT).Text(), "&F");
  EXPECT_EQ(again.Item(IDC_MODEM_RETRIES).Text(), "3");
  EXPECT_EQ(again.Item(IDC_MODEM_SPEAKER).Text(), "Always on");
  EXPECT_EQ(again.Item(IDC_MODEM_VOLUME).Text(), "The modem's own");
  again.Command(testing::kIdCancel);
  again.WaitUntilGone();
}

}  // namespace
}  // namespace terminal
