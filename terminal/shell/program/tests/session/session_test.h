// A whole session inside the test's own process, with its window hidden.
#pragma once

#include <gtest/gtest.h>
#include <ole2.h>

#include "base/path.h"
#include "base/win/module.h"
#include "terminal/settings/documents/session_defaults.h"
#include "terminal/settings/store/settings.h"
#include "terminal/shell/program/startup.h"
#include "terminal/shell/services/product_folders.h"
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
  static bool Create() {
    // The program takes these from its own folder.
    for (const char* name : {"KESTAENU.NLR", "tbrk6x.dll", "v_ansi_.FON", "v_symbo_.FON", "v_contr_.FON", "V_thai.FON",
                             "DIALOG.FON", "v_greek_.FON", "v_turki_.FON", "v_eeuro_.FON", "v_cyril_.FON",
                             "v_hebre_.FON", "v_ansi.TTF", "v_symbol.TTF", "v_contro.TTF", "V_thai.TTF"}) {
      CopyFileA(testing::DistPath(name).c_str(), base::JoinPath(win::ProgramFolder(), name).c_str(), FALSE);
    }
    CoInitialize(nullptr);
    return CreateSession(*new FrameWindow);
  }
};

}  // namespace terminal
