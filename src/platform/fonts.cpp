/*
 * Gives the face names the windows ask for fallbacks among installed families; the dialog font
 * names one of them, so it resolves through those.
 */
#include "platform/fonts.h"

#include <QFont>
#include <QStringList>

void InstallFontSubstitutions()
{
    QFont::insertSubstitutions(QStringLiteral("新細明體"),
        { QStringLiteral("AR PL UMing TW"), QStringLiteral("AR PL UMing HK"), QStringLiteral("PMingLiU") });
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
        { QStringLiteral("Liberation Serif"), QStringLiteral("Tinos") });
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
        { QStringLiteral("Liberation Sans"), QStringLiteral("Arimo") });
}

QFont DialogFont()
{
    QFont font(QStringLiteral("新細明體"));
    // Set in pixels, not points.
    font.setPixelSize(12);
    return font;
}
