// Writes the benchmarks' saved searches as a data file, for timing the
// program's start with a big list:
//   make_saved_data ROWS PATH

#include "benchdata.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_saved_data ROWS PATH\n");
        return 2;
    }
    WriteBenchDataFile(QString::fromLocal8Bit(argv[2]), BenchRows(QByteArray(argv[1]).toInt()));
    return 0;
}
