#pragma once
// Hands a document path or a web address to the desktop, which opens it with the program
// registered for it. When nothing opens it, a message names it so that the host can open it by
// hand; false then (and for a blank document).
#include <string>

// windowHandle: the owner window's id (0 for none); the desktop does not need it.
bool OpenWithShell(int windowHandle, const std::string& document);
