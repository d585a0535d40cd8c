// Entry point: everything else (flags, commands, the game) lives in the
// libraries so it can be tested.
#include "game/core/CommandLine.h"

int main(int argc, char** argv) { return RunCommandLine(argc, argv); }
