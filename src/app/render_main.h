// `quor render`: draws a scene without a window or display server into a
// PNG picture, a film (through ffmpeg) or a numbered PNG sequence, with the
// window's drawing code and GL state on an off-screen context.
#pragma once

// Runs the command; argv[0] is "render". Returns 0 when everything asked
// for was written; otherwise 1 (2 for a bad command line) after one line on
// stderr that says what failed, with nothing half-written left behind.
int npRenderMain(int argc, char** argv);
