#pragma once

#include <optional>

// Answers --help and --version and refuses what it does not know, before
// any application object exists: no display and no session bus needed.
// Gives the exit code when the process ends here.
std::optional<int> answerCommandLine(int argc, char *argv[]);
