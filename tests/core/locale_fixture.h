// Locale fixture: switches the process to a locale with a decimal comma,
// so tests can show that reading and writing numbers ignore the locale.
#pragma once

#include <locale.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// A locale with a decimal comma: the system's, or else one made with
// localedef in `folder` (the test's own: a fixed folder shared by every run
// let runs collide, and let anyone who made it first supply the locale).
inline bool useDecimalCommaLocale(const std::string& folder) {
    if (!setlocale(LC_ALL, "de_DE.UTF-8")) {
        const std::string command = "localedef -i de_DE -f UTF-8 '" + folder + "/de_DE.UTF-8' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return false;
        setenv("LOCPATH", folder.c_str(), 1);
        const bool made = setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
        unsetenv("LOCPATH");
        if (!made) return false;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    return std::string(text) == "1,5";
}
