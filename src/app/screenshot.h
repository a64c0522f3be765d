// Screenshots: the screenshot key asks for the next frame drawn; that frame
// is read back (both eyes of a stereo window, side by side), composed and
// written as a PNG named by the date and time, in the working folder or the
// folder QUOR_SCREENSHOT_DIR names. The console and the status line name
// the file, or say why none was written.
#pragma once

#include <ctime>
#include <string>

#include "io/picture.h"
#include "scene/state.h"

constexpr const char* kNPscreenshotFolderVariable = "QUOR_SCREENSHOT_DIR";

// The screenshot key: the next frame drawn is written (shift does the same).
void npScreenshotRequest(NPstate* state, bool shift);

// "quor-YYYYMMDD-HHMMSS" in local time.
std::string npScreenshotStem(std::time_t when);

// The folder screenshots go to: QUOR_SCREENSHOT_DIR when set and not
// empty, else the working folder.
std::string npScreenshotFolder();

// Writes the picture under a new name (never replacing a file: a second
// picture in the same second gets "-2"), prints "Screenshot written: PATH
// (WxH)" or "Screenshot not written: REASON" and posts the same to the
// status line. True when written.
bool npScreenshotSave(NPstate* state, const NPpicture& picture);

// Called by the display callbacks once the frame is drawn and before the
// buffers are swapped: writes it when the key asked for it. Draws nothing.
void npScreenshotTake(NPstate* state);
