// The start-up list: which extensions there are, in which order, with which numbers.
#include "xserver/ext/tests/extension_client.h"

namespace testing {
namespace {

TEST(StartUpList, GivesOpcodesInTheOrderOfTheList) {
  const XServer server{{.numbers = {{Setting::ScreenWindowMode, 0},
                                    {Setting::EnableAdminExtension, 1},
                                    {Setting::PrintMode, 2},
                                    {Setting::EnableGlx, 1},
                                    {Setting::EnableXie, 1}}}};
  const CommandResult shown = server.Run("xdpyinfo -queryExtensions");
  ASSERT_EQ(shown.status, 0) << shown.output;
  const struct {
    const char* line;
  } kExtensions[] = {
      {"ZYV-ADMIN  (opcode: 128)"},
      {"ZYV_XPrint  (opcode: 129, base event: 64)"},
      {"SHAPE  (opcode: 130, base event: 65)"},
      {"Multi-Buffering  (opcode: 131, base event: 66, base error: 128)"},
      {"XTEST  (opcode: 132)"},
      {"BIG-REQUESTS  (opcode: 133)"},
      {"MIT-SUNDRY-NONSTANDARD  (opcode: 134)"},
      {"DEC-XTRAP  (opcode: 135, base event: 68, base error: 129)"},
      {"XIE  (opcode: 136, base event: 69, base error: 138)"},
      {"SYNC  (opcode: 137, base event: 74, base error: 145)"},
      {"LBX  (opcode: 138, base event: 76, base error: 147)"},
      {"GLX  (opcode: 139, base event: 78, base error: 148)"},
      {"SGI-GLX  (opcode: 139, base event: 78, base error: 148)"},
      {"XC-APPGROUP  (opcode: 140, base error: 157)"},
      {"SECURITY  (opcode: 141, base event: 79, base error: 158)"},
  };
  for (const auto& [line] : kExtensions)
    EXPECT_NE(shown.output.find(line), std::string::npos) << line << "\n" << shown.output;
}

TEST(StartUpList, LeavesOutWhatItsSwitchesTurnOff) {
  const XServer server{{.numbers = {{Setting::ScreenWindowMode, 1},
                                    {Setting::EnableAdminExtension, 0},
                                    {Setting::PrintMode, 0},
                                    {Setting::EnableGlx, 0},
                                    {Setting::EnableXie, 0}}}};
  RawClient client = server.ConnectRaw();
  for (const char* absent : {"ZYV-ADMIN", "ZYV_XPrint", "GLX", "XC-APPGROUP", "XIE"})
    EXPECT_FALSE(client.QueryExtension(absent).U8(8)) << absent;
  EXPECT_EQ(client.QueryExtension("SHAPE").U8(9), 128);
}

}  // namespace
}  // namespace testing
