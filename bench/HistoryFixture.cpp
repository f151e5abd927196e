// Writes the benchmarks' ten thousand sessions into the session store of a data folder, the
// last of them today, for start-up runs over a long history:
// stelvane-history-fixture XDG_DATA_HOME

#include "bench/StoredHistory.h"

#include <QCoreApplication>
#include <QDateTime>

#include <cstdio>

using namespace stelvane;

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: stelvane-history-fixture DATA_FOLDER\n");
        return 2;
    }
    const auto storePath = ModelStore::storeLocation(QString::fromLocal8Bit(argv[1]));
    if (!storePath) {
        std::fprintf(stderr, "stelvane-history-fixture: no store location in %s\n", argv[1]);
        return 1;
    }
    const double days = static_cast<double>(bench::sessionCount / bench::sessionsPerDay);
    const Date today = Date::fromDateTime(QDateTime::currentDateTimeUtc());
    bench::writeHistory(*storePath, today.addingSeconds(-(days - 1.0) * 86'400.0));
    std::printf("History written\n");
    return 0;
}
