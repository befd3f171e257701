#pragma once
// Qt's own words in the game's language: the buttons of message boxes, the
// file dialogs of the picture and sound pickers, the colour dialog. The game
// speaks Traditional Chinese whatever the user's locale, so the translation
// is chosen by name, not by the locale.

#include <QString>

// The folder of Qt's installed translations (Debian: qt6-translations-l10n).
QString QtTranslationFolder();

// Installs Qt's Traditional Chinese translation from folder, replacing one
// installed earlier, and makes Taiwan's Chinese the default locale. Returns
// false, and leaves Qt's words and the locale as they were, when the folder
// has no such translation or it cannot be read: the game then goes on with
// Qt's English words.
bool InstallQtTranslation(const QString& folder = QtTranslationFolder());
