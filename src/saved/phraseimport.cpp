#include "saved/phraseimport.h"

#include "saved/splitwork.h"
#include "saved/textfiles.h"
#include "saved/workprogress.h"

#include <future>

PhraseImport ImportPhraseFile(const QString& path, SavedTable::Growth growth, std::stop_token stop)
{
    PhraseImport imported{{}, std::move(growth)};
    {
        const ProgressStage reading(0, 700);
        // The table's index is copied once the pieces are counted, with room
        // for exactly that many: cutting the text keeps both cores busy, and
        // sorting out its duplicates in order only one.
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
                    imported.phrases = ReadPhraseFile(path, stop, tell);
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
