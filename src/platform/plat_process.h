// Facts about the running program.
#pragma once

#include <string>

// The full path of the running executable ("" when it cannot be found).
std::string PlatGetExecutablePath();
