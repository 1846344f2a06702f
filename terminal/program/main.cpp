#include "terminal/program/wiring.h"
#include "terminal/shell/program/startup.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR arguments, int show) {
  terminal::InstallProgram();
  return terminal::RunTerminal(arguments, show);
}
