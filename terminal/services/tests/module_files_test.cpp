#include "terminal/services/module_files.h"

#include <windows.h>

#include <gtest/gtest.h>

namespace terminal {
namespace {

constexpr char kSystemIni[] =
    "[boot]\r\n"
    "device=c:\\boot\\vnetbios.386\r\n"
    "[386Enh]\r\n"
    "; device=c:\\commented\\vnetbios.386\r\n"
    "  device=c:\\indented\\vnetbios.386\r\n"
    "\tdevice=c:\\tabbed\\vnetbios.386\r\n"
    "keyboard=*vkd\r\n"
    "DEVICE = C:\\Windows\\System\\VNETBIOS.386\r\n"
    "device=c:\\later\\vnetbios.386\r\n"
    "[other]\r\n"
    "device=c:\\other\\vredir.386\r\n";

// Only unindented device lines of the 386Enh section count, and the first one wins with the caller's spelling.
TEST(ModuleFilesTest, ADeviceLineGivesItsFolderAndTheNameAsWritten) {
  EXPECT_EQ(FindSystemIniDevice(kSystemIni, "vnetbios.386"), "c:\\windows\\system\\vnetbios.386");
  EXPECT_EQ(FindSystemIniDevice(kSystemIni, "VNetBios.386"), "c:\\windows\\system\\VNetBios.386");
  EXPECT_EQ(FindSystemIniDevice(kSystemIni, "vredir.386"), std::nullopt);
  EXPECT_EQ(FindSystemIniDevice("[386Enh]\r\n  device=c:\\x\\vshare.386\r\n", "vshare.386"), std::nullopt);
}

// A loaded module is found where it was loaded from; with a status record the record is filled.
TEST(ModuleFilesTest, ALoadedModuleIsFoundInPlaceWithItsStatus) {
  ModuleFileStatus status{};
  const auto file = LocateModuleFile("kernel32", &status);
  ASSERT_TRUE(file.has_value());
  EXPECT_TRUE(file->inPlace);
  char loaded[MAX_PATH] = {};
  GetModuleFileNameA(GetModuleHandleA("kernel32"), loaded, MAX_PATH);
  EXPECT_EQ(_stricmp(file->path.c_str(), loaded), 0) << file->path;
  EXPECT_GT(status.st_size, 0);
}

}  // namespace
}  // namespace terminal
