// The small floating toolbar, with Stop and Pause, that is shown while the user records a script.
#pragma once

namespace terminal {

void CreateRecorderToolbar();
void ShowRecorderToolbar();
void HideRecorderToolbar();
void DestroyRecorderToolbar();
bool HasRecorderToolbar();

}  // namespace terminal
