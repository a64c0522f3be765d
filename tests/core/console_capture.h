// Console capture for tests: runs a piece of code with standard output sent
// to a temporary file and returns everything it printed, byte for byte.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

template <typename Body>
std::string npCaptureStdout(Body&& body) {
    fflush(stdout);
    FILE* capture = tmpfile();
    const int saved = dup(STDOUT_FILENO);
    if (!capture || saved < 0) {
        if (capture) fclose(capture);
        if (saved >= 0) close(saved);
        body();
        return "<stdout could not be captured>";
    }
    dup2(fileno(capture), STDOUT_FILENO);
    body();
    fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);

    std::string text;
    rewind(capture);
    char chunk[4096];
    size_t got;
    while ((got = fread(chunk, 1, sizeof chunk, capture)) > 0) text.append(chunk, got);
    fclose(capture);
    return text;
}
