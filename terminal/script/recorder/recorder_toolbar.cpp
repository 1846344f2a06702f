#include "terminal/script/recorder/recorder_toolbar.h"

#include <windows.h>

#include "base/text.h"
#include "base/win/window.h"
#include "terminal/common/text.h"
#include "terminal/input/model/key_action.h"
#include "terminal/resources/frame_ids.h"
#include "terminal/resources/script_ids.h"
#include "terminal/services/app_windows.h"
#include "terminal/services/messages.h"
#include "terminal/shell/frame/default_toolbars.h"
#include "terminal/shell/frame/toolbars.h"

namespace terminal {
namespace {

constexpr int kWidth = 100;
constexpr int kHeight = 40;
// Its corner stands this part of the main window's width and height away from the opposite corner.
constexpr int kWidthShare = 6;
constexpr int kHeightShare = 5;

bool shown = false;  // the toolbar exists

std::string Name() { return LoadLangString(IDS_RECORDER_TOOLBAR); }

ToolbarButton Button(UINT text, UINT tip, CommandId command, UINT picture, UINT largePicture) {
  const std::string label = LoadLangString(text);
  return {label,
          LoadLangString(tip),
          LoadLangString(tip),
          ActionToBinary(KeyAction(command)),
          LoadButtonPicture(picture),
          LoadButtonPicture(largePicture)};
}

}  // namespace

void CreateRecorderToolbar() {
  ToolbarData toolbar;
  base::CopyText(toolbar.description.name, Name());
  // It looks as the standard toolbar does.
  if (const Toolbar standard = TbFindItem(LoadLangString(IDS_STANDARD_TOOLBAR)))
    toolbar.description.options = GetToolbarPlacement(standard).options;
  toolbar.description.options.movable = true;
  toolbar.description.dock = DockSide::Floating;
  toolbar.description.visible = true;
  toolbar.description.width = kWidth;
  const RECT main = win::WindowRect(MainWindow());
  toolbar.description.x = win::Width(main) - win::Width(main) / kWidthShare - kWidth;
  toolbar.description.y = win::Height(main) - win::Height(main) / kHeightShare - kHeight;
  toolbar.buttons = {
      Button(IDS_RECORD_STOP, IDS_RECORD_STOP_TIP, CommandId::StopRecordingScript, IDB_STOP, IDB_STOP_LARGE),
      Button(IDS_RECORD_PAUSE, IDS_RECORD_PAUSE_TIP, CommandId::PauseRecordingScript, IDB_PAUSE, IDB_PAUSE_LARGE),
  };
  PutToolbar(toolbar);
  TbPutVisible(toolbar.description.name, true);
  shown = true;
}

void ShowRecorderToolbar() {
  if (shown) TbPutVisible(Name(), true);
}

void HideRecorderToolbar() {
  if (shown) TbPutVisible(Name(), false);
}

void DestroyRecorderToolbar() {
  if (!shown) return;
  TbPutVisible(Name(), false);
  DestroyToolbar(Name());
  shown = false;
}

bool HasRecorderToolbar() { return shown; }

}  // namespace terminal
