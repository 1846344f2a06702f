/*
 * Checks how a printer string is split, what name the dialogs get, how a malformed string is
 * recorded, and that a changed DEVMODE outlives a renaming of the printer. The splitting test is a
 * pure table; the others run in a session fixture and work on the shared settings and print state.
 * The last one needs a real PDF queue, since its DEVMODE comes from a printer driver.
 */
#include "terminal/input/printing/printer_selection.h"

#include <windows.h>

#include <gtest/gtest.h>

#include "terminal/common/settings/settings.h"
#include "terminal/input/printing/print_state.h"
#include "terminal/program/window/tests/session/session_test.h"
#include "testing/pdf_printer.h"

namespace terminal {
namespace {

using S = SettingId;
using testing::kPdfQueue;

using PrinterSelection = SessionTest;

// The expected values separate a missing part from an empty one: "Laser1,DRV1" has an empty port,
// while "Laser1" has none. An empty device fails alone; the driver and port behind it are still
// found.
TEST(PrinterString, GivesEachPartOrFails) {
  const struct {
    const char* text;
    std::optional<std::string> device, driver, port;
  } kCases[] = {
      {"Laser1,DRV1,LPT1:", "Laser1", "DRV1", "LPT1:"}, {"Laser1, DRV1,  LPT1:", "Laser1", "DRV1", "LPT1:"},
      {"Laser1", "Laser1", std::nullopt, std::nullopt}, {"Laser1,DRV1", "Laser1", "DRV1", ""},
      {",DRV1,LPT1:", std::nullopt, "DRV1", "LPT1:"},   {"", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PrinterStringPart(c.text, PrinterPart::Device), c.device);
    EXPECT_EQ(PrinterStringPart(c.text, PrinterPart::Driver), c.driver);
    EXPECT_EQ(PrinterStringPart(c.text, PrinterPart::Port), c.port);
  }
}

// The dialogs show the device; nothing without a printer, and they are told when printing goes to a file.
TEST_F(PrinterSelection, TheDisplayNameIsTheDeviceOfAValidPrinter) {
  SetSettingTextIn(S::DefaultPrinter, "Laser1,DRV1,LPT1:", CurrentSettings());
  const struct {
    bool valid, toDisk;
    bool answer;
    const char* name;
  } kCases[] = {
      {false, false, true, ""}, {false, true, true, ""}, {true, false, true, "Laser1"}, {true, true, false, ""}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(testing::Message() << c.valid << c.toDisk);
    Printing().printerValid = c.valid;
    SetSettingInternal(S::PrintToDisk, c.toDisk);
    // A leftover name shows that the function clears its argument, also when it answers false.
    std::string name = "old";
    EXPECT_EQ(GetPrinterDisplayName(name), c.answer);
    EXPECT_EQ(name, c.name);
  }
}

// A malformed printer string is a quiet device failure of whatever asked for its parts.
TEST_F(PrinterSelection, AMalformedStringIsRecordedAsADeviceFailure) {
  SetSettingTextIn(S::DefaultPrinter, "Laser1", CurrentSettings());
  // Cleared first, so that the flag seen below can only come from the calls in this test.
  SetSettingInternal(S::DeviceFailed, false);
  EXPECT_EQ(GetPrinterDeviceName(), "Laser1");
  EXPECT_FALSE(IsSettingOn(S::DeviceFailed));
  // The read asks for all three parts, and the string without a comma has neither driver nor port.
  // It stops there, before a printer is opened.
  EXPECT_FALSE(GetDefaultPrinterDevMode());
  EXPECT_TRUE(IsSettingOn(S::DeviceFailed));
  EXPECT_FALSE(IsSettingOn(S::PrintJobFailed));
}

// Gives 0 when the block cannot be locked, which is neither portrait (1) nor landscape (2), so a
// lost DEVMODE fails the comparison.
short Orientation(HGLOBAL devMode) {
  const auto* mode = static_cast<const DEVMODEA*>(GlobalLock(devMode));
  const short orientation = mode ? mode->dmOrientation : 0;
  GlobalUnlock(devMode);
  return orientation;
}

// Naming the printer anew keeps the DEVMODE that the session has, and hands it to the printer named.
TEST_F(PrinterSelection, ANewPrinterNameKeepsTheDeviceMode) {
  testing::EnsurePdfQueue();
  const std::string queue = kPdfQueue;
  SetSettingTextIn(S::DefaultPrinter, queue + ",wineps.drv,CUPS:" + queue, CurrentSettings());
  ASSERT_TRUE(ValidatePrinterSelection()) << "the PDF queue is not among the printers";
  ASSERT_TRUE(GetDefaultPrinterDevMode());
  PrintState& p = Printing();
  {
    auto* mode = static_cast<DEVMODEA*>(GlobalLock(p.devMode));
    // Without this flag the driver does not announce an orientation, and the rest of the test
    // would prove nothing.
    ASSERT_TRUE(mode->dmFields & DM_ORIENTATION);
    // Written straight into the session's block and not passed to the driver, so what is found
    // later can only come from that block.
    mode->dmOrientation = DMORIENT_LANDSCAPE;
    GlobalUnlock(p.devMode);
  }
  // The blanks after the commas make this a different text with the same parts, so the same queue
  // is named and still passes validation.
  SetSettingText(S::DefaultPrinter, queue + ", wineps.drv, CUPS:" + queue);
  EXPECT_TRUE(p.printerValid);
  ASSERT_NE(p.devMode, nullptr);
  EXPECT_EQ(Orientation(p.devMode), DMORIENT_LANDSCAPE);
  // The next fresh read starts from it.
  ASSERT_TRUE(GetDefaultPrinterDevMode());
  // The read replaces the block, so landscape is found here only because the old block was merged
  // into the new one.
  EXPECT_EQ(Orientation(p.devMode), DMORIENT_LANDSCAPE);
  // The blocks hang on the shared print state, not on the fixture, so the test frees them itself.
  FreePrinterDevMode();
}

}  // namespace
}  // namespace terminal
