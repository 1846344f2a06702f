// The session's toolbars: objects of the toolbar control, known by their names.
#pragma once

#include <string_view>

#include "base/com/ptr.h"
#include "terminal/companions/tbrk6x/toolbar_control.h"

namespace terminal {

using Toolbar = com::Ptr<tbrk::IToolbar>;

// The session holds one reference to each.
const std::vector<Toolbar>& Toolbars();
Toolbar TbFindItem(std::string_view name);
// The toolbar of that name; a new one is empty and hidden. Null when the control cannot be had.
Toolbar FindOrCreateToolbar(std::string_view name);
void DestroyToolbar(std::string_view name);
// Every toolbar but the standard one.
void TbDestroyExtra();
void DestroyAllToolbars();

ToolbarDescription GetToolbarPlacement(const Toolbar& toolbar);
ToolbarData DataOf(const Toolbar& toolbar);
// Gives the toolbar that the description names its buttons, options and place, creating it if need be.
void PutToolbar(const ToolbarData& data);
void TbPutVisible(std::string_view name, bool visible);

// Those that the Window menu lists and documents hold: not the recorder's nor the troubleshooting toolbar.
std::vector<ToolbarDescription> ListedToolbars();
// Removes the listed toolbar at that place from the session; a place past the list sounds the bell.
void RemoveToolbarByIndex(size_t index);

void RefreshToolbarButtons();
void ApplyToolbarFlatLook();
// The docked toolbars take their strips from that part of the frame; with `place` they move there.
void TakeToolbarRoom(RECT& room, bool place);
// Floating toolbars are seen only while the main window is.
void ShowFloatingToolbars(bool shown);

}  // namespace terminal
