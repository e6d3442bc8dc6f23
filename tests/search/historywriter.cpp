// Appends search records to a history file until it is killed, for the
// crash test: "historywriter PATH FIRST" appends the runs numbered FIRST,
// FIRST + 1, ... and prints each number once its append has returned.

#include "search/searchhistory.h"

#include "common/fileerror.h"

#include <QDateTime>
#include <QFile>

#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[])
{
    if (argc != 3)
        return 2;
    const SearchHistory history(QFile::decodeName(argv[1]));
    SearchRequest request;
    request.ticked.fill(true);
    request.period = PeriodChoice::ThisYear;
    try {
        for (long run = std::atol(argv[2]);; ++run) {
            request.firstPhrase = QStringLiteral("run %1").arg(run);
            // Long enough that a kill can land inside a write.
            request.secondPhrase = QString(2000 + int(run % 7) * 500, u'x');
            history.append(recordOf(request, QDateTime::currentDateTime()));
            std::printf("%ld\n", run);
            std::fflush(stdout);
        }
    } catch (const FileError& error) {
        std::fprintf(stderr, "%s\n", qPrintable(error.message()));
        return 1;
    }
}
