// Film writer: a film made by Debian's ffmpeg, started as a child process
// (from an argument vector, never through a shell) and fed raw RGB frames
// over a pipe. The film is written under a temporary name beside the
// target and renamed over it once ffmpeg has finished it, so a failed or
// interrupted film leaves nothing behind.
#pragma once

#include <sys/types.h>

#include <string>

#include "io/picture.h"

struct NPfilm {
    pid_t pid = -1;
    int pipe_fd = -1;
    int messages_fd = -1;  // ffmpeg's standard error, kept for the reason of a failure
    int width = 0;
    int height = 0;
    std::string temp;  // where ffmpeg writes
    std::string path;  // where the finished film goes
};

// Starts ffmpeg on a film of width x height at `fps` frames a second, its
// kind taken from the name's extension (.mp4 is H.264). False with `error`
// set when ffmpeg cannot be started (not installed).
bool npFilmStart(NPfilm* film, const std::string& path, int width, int height, double fps, std::string* error);

// Hands one frame (of the film's size) to ffmpeg. False with `error` set
// to ffmpeg's status and last message when it has ended early; the film is
// then over and nothing of it is left.
bool npFilmFrame(NPfilm* film, const NPpicture& frame, std::string* error);

// Ends the film: waits for ffmpeg and puts the film in place. False with
// `error` set, and nothing left, when ffmpeg failed.
bool npFilmFinish(NPfilm* film, std::string* error);

// Stops a film that will not be finished and removes what was written.
void npFilmAbandon(NPfilm* film);
