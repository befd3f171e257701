#pragma once
// The faces the game's windows name, mapped to fonts that are installed:
// "新細明體" to the Ming face AR PL UMing, "Times New Roman" to Liberation
// Serif, "MS Sans Serif" to Liberation Sans.
void InstallFontSubstitutions();

// The dialog font of the game's windows: "新細明體", 12 pixels.
class QFont;
QFont DialogFont();
