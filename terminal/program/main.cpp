/*
 * Runs InstallProgram before RunTerminal, whose result becomes the process exit code.
 */
#include "terminal/program/window/startup.h"
#include "terminal/program/wiring.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR arguments, int show) {
  terminal::InstallProgram();
  return terminal::RunTerminal(arguments, show);
}
