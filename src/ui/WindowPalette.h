#pragma once

class QPalette;

// The colours of the main window: white backgrounds with black text, light buttons,
// a white list and text box, whatever palette the desktop hands the program. The
// window keeps its white backgrounds under a dark desktop theme, so its texts must
// not take the theme's light text colour. Every role of every colour group is set,
// so the window's controls take them all from the window, before the desktop's
// palettes for their kinds of widget.
QPalette lightWindowPalette();
