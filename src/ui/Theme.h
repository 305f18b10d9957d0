#pragma once

class QApplication;
class QPalette;

// Registers the pictures and the style sheet compiled into the program. They
// live in a static library, so nothing registers them by itself.
void InitResources();

// The window's dark colours as a palette: a complete look on its own, so the
// program still looks right should the style sheet be missing.
QPalette DarkPalette();

// Fusion, the dark palette (with its variants for edits, drop-down lists,
// tabs and the status bar) and the style sheet for what a palette cannot say.
void ApplyDarkTheme(QApplication& app);
