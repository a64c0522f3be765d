// Locale fixture: switches the process to a locale with a decimal comma,
// so tests can show that reading and writing numbers ignore the locale.
#pragma once

#include <locale.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

// A locale with a decimal comma; made once with localedef, skipped without it.
inline bool useDecimalCommaLocale() {
    const std::string folder = "/tmp/quor-test-locales";
    if (!std::filesystem::exists(folder + "/de_DE.UTF-8")) {
        // Made aside and renamed into place, so two runs at once never see half a locale.
        const std::string part = folder + "/part-" + std::to_string(getpid());
        std::filesystem::create_directories(folder);
        const std::string command = "localedef -i de_DE -f UTF-8 " + part + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0) return false;
        std::error_code ignored;
        std::filesystem::rename(part, folder + "/de_DE.UTF-8", ignored);
        std::filesystem::remove_all(part, ignored);
    }
    setenv("LOCPATH", folder.c_str(), 1);
    if (!setlocale(LC_ALL, "de_DE.UTF-8")) return false;
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", 1.5);
    return std::string(text) == "1,5";
}

