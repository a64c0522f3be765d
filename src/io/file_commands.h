// File commands: state files, open and save dialogs, the channel file and
// the record web page.
#pragma once

#include <cstdio>
#include <string>

#include "scene/state.h"

// File command codes 1 to 7, 107 to 109 and the scene files 4258 to 4260
// (shift saves, otherwise loads); installed as the dispatcher's file hook.
void npCmdFile(NPstate* state, int code);

// Shows the open-file dialog (zenity). Returns the chosen file opened for
// reading, or none when the dialog is cancelled, fails or zenity is missing.
FILE* npFileOpenDialog();

// Shows the save-file dialog (zenity). Returns the chosen path, or an empty
// text when the dialog is cancelled, fails or zenity is missing.
std::string npFileSaveDialog();

// Opens the record web page of active_node (npRecordPageAddress: the
// template with its record_id) in the default browser through xdg-open,
// without waiting.
void npRecordPageOpen(NPstate* state);
