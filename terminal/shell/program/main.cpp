#include "terminal/shell/program/startup.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR arguments, int show) { return terminal::RunTerminal(arguments, show); }
