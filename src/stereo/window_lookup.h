// Window lookup: finds a top-level window of the X display by its title.
#pragma once

// The window whose title (WM_NAME) is exactly title, searched from the root
// window down through the frames a window manager adds; 0 when there is none
// or no display can be opened.
unsigned long npWindowFindByTitle(const char* title);
