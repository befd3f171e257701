// The main window's music reopening after the preferences were confirmed.

#include "audio/mediaplayer.h"
#include "shell/main_form.h"
#include "store/infobank.h"

void TMainForm::ReopenMusicIfChanged()
{
    // Letter case counts: a name that differs only in case is another file
    // on most systems.
    if (BackMusic->FileName.compare(Infobank::MusicBackground, Qt::CaseSensitive) == 0)
        return;
    BackMusic->FileName = Infobank::MusicBackground;
    BackMusic->Open();
}
