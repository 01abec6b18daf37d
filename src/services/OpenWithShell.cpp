#include "services/OpenWithShell.h"

#include "runtime/shell/shell.h"
#include "runtime/text/text.h"
#include "runtime/window/window.h"

bool OpenWithShell(int /*windowHandle*/, const std::string& document) {
    const std::string doc = rt::clip(document);
    if (doc.empty()) return false;
    if (rt::shellOpen(doc)) return true;
    // The host can still open it by hand: say what it was.
    rt::message("No program on this computer opened|" + doc + "||Open it by hand, in a web browser or a file manager.",
                "Page Not Opened", rt::Icon::Exclamation);
    return false;
}
