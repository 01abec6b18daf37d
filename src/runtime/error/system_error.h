#pragma once
// The file system's text of an errno value with its name, as a host reads it and a helper
// looks it up: "No space left on device (ENOSPC)".
#include <string>

namespace rt {

std::string systemErrorText(int sysCode);

}  // namespace rt
