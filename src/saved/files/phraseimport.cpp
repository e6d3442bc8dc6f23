#include "saved/files/phraseimport.h"

#include "saved/files/textfiles.h"
#include "saved/work/splitwork.h"
#include "saved/work/workprogress.h"

#include <future>

PhraseImport importPhraseFile(const QString& path, SavedTable::Growth growth, std::stop_token stop)
{
    PhraseImport imported{{}, std::move(growth)};
    {
        const ProgressStage reading(0, 700);
        // The table's index is copied beside the cutting of the text, once
        // the file's commas and line ends tell about how many pieces it
        // holds: capacity for that many is mostly fresh memory, which costs as
        // much as the cutting.
        std::promise<qsizetype> counted;
        std::future<qsizetype> count = counted.get_future();
        bool told = false;
        const auto tell = [&](qsizetype pieces) {
            if (!told) {
                told = true;
                counted.set_value(pieces);
            }
        };
        sideBySide(
            [&] {
                const qsizetype pieces = count.get();
                if (pieces >= 0)
                    imported.growth.indexRows(pieces, stop);
            },
            [&] {
                try {
                    imported.phrases = readPhraseFile(path, stop, tell);
                } catch (...) {
                    tell(-1);
                    throw;
                }
                tell(-1);
            });
    }
    const ProgressStage adding(700, 1000);
    imported.growth.addNewPhrases(imported.phrases, stop);
    return imported;
}
