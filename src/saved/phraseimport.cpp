#include "saved/phraseimport.h"

#include "saved/splitwork.h"
#include "saved/textfiles.h"
#include "saved/workprogress.h"

#include <QFileInfo>

PhraseImport ImportPhraseFile(const QString& path, SavedTable::Growth growth, std::stop_token stop)
{
    PhraseImport imported{{}, std::move(growth)};
    // Lines of a phrase list seldom run under 16 bytes: room for fewer
    // phrases would be made twice.
    const qsizetype expected = QFileInfo(path).size() / 16;
    {
        const ProgressStage reading(0, 700);
        sideBySide([&] { imported.growth.indexRows(expected, stop); },
                   [&] { imported.phrases = ReadPhraseFile(path, stop); });
    }
    const ProgressStage adding(700, 1000);
    imported.growth.addNewPhrases(imported.phrases, stop);
    return imported;
}
