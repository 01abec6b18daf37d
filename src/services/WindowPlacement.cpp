/*
 * Saves a window's position, size and maximized state to an INI section and restores them later.
 * Its overloads act on rt::currentWindow when there is one. The stored numbers are read back
 * through number(), which turns anything unparsable or outside int range into 0. Restoring treats
 * 0 as absent, so a window whose saved x or y is exactly 0 is not moved.
 */
#include "services/WindowPlacement.h"

#include <limits>

#include "runtime/files/ini.h"
#include "runtime/text/text.h"
#include "runtime/window/window.h"

namespace {

// A stored number; anything that is not one reads as 0, which callers treat as missing.
int number(const std::string& iniFile, const std::string& section, const std::string& key) {
    const std::optional<long long> v = rt::parseNumber(rt::getIni(section, key, "", iniFile));
    // Values outside int range become 0, the same as unreadable ones.
    if (!v || *v < std::numeric_limits<int>::min() || *v > std::numeric_limits<int>::max()) return 0;
    return static_cast<int>(*v);
}

}  // namespace

void SaveWindowPlacement(rt::Window& w, const std::string& iniFile, const std::string& section) {
    const bool wasMaximized = w.maximized();
    // Only the maximized state is left: a window that is also minimized stays minimized.
    if (wasMaximized) w.maximize(false);
    // A minimized window writes nothing, so the values stored earlier stay.
    if (w.minimized()) return;
    rt::putIni(section, "Maximize", wasMaximized ? "Yes" : "No", iniFile);
    rt::putIni(section, "XPosit", std::to_string(w.x()), iniFile);
    rt::putIni(section, "YPosit", std::to_string(w.y()), iniFile);
    rt::putIni(section, "Width", std::to_string(w.width()), iniFile);
    rt::putIni(section, "Height", std::to_string(w.height()), iniFile);
}

void RestoreWindowPlacement(rt::Window& w, const std::string& iniFile, const std::string& section) {
    // A missing or zero XPosit skips everything, the Maximize flag included.
    if (number(iniFile, section, "XPosit") == 0) return;
    if (!w.maximized()) {
        const int x = number(iniFile, section, "XPosit");
        const int y = number(iniFile, section, "YPosit");
        if (x != 0 && y != 0) {
            // A window of fixed size keeps its own width and height and is only moved.
            if (!w.resizable()) {
                w.setGeometry(x, y, w.width(), w.height());
            } else {
                const int width = number(iniFile, section, "Width");
                const int height = number(iniFile, section, "Height");
                if (width != 0 && height != 0) w.setGeometry(x, y, width, height);
            }
        }
    }
    if (rt::trim(rt::getIni(section, "Maximize", "", iniFile)) == "Yes") w.maximize(true);
}

void SaveWindowPlacement(const std::string& iniFile, const std::string& section) {
    if (rt::Window* w = rt::currentWindow()) SaveWindowPlacement(*w, iniFile, section);
}

void RestoreWindowPlacement(const std::string& iniFile, const std::string& section) {
    if (rt::Window* w = rt::currentWindow()) RestoreWindowPlacement(*w, iniFile, section);
}
