// A whole session inside the test's own process, with its window hidden.
#pragma once

#include <gtest/gtest.h>
#include <ole2.h>

#include "terminal/common/settings/settings.h"
#include "terminal/program/window/startup.h"
#include "terminal/program/wiring.h"
#include "terminal/services/product_folders.h"
#include "terminal/settings/documents/session_defaults.h"
#include "testing/temp_folder.h"

namespace terminal {

class SessionTest : public testing::Test {
 protected:
  void SetUp() override {
    SetUserDirectory(folder_.WindowsPath());
    static const bool created = Create();
    ASSERT_TRUE(created);
    ResetSessionToDefaults();
  }

  testing::TempFolder folder_;

 private:
  // The program's own files lie beside the test, as beside the program.
  static bool Create() {
    CoInitialize(nullptr);
    InstallProgram();
    return CreateSession(*new FrameWindow);
  }
};

}  // namespace terminal
