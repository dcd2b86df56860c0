// Where the decoder program is: beside the running executable in a build tree (the player, a
// test, a benchmark), or in the player's own folder of the lib tree when installed
// (<prefix>/lib/gorble-player/, beside <prefix>/bin/).
#pragma once

#include <string>

// The decoder beside the executable when there is one, the installed one otherwise (which may
// be missing too: starting it then fails, and says so).
std::string decoderProgramPath();
// The same choice for an executable in exeFolder.
std::string decoderProgramPath(const std::string& exeFolder);
