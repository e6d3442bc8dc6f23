// Feeds the version check's reply reading any body, encoding and type: it must
// never crash or grow past its cap, and any version it reads must compare
// consistently.

#include "shell/versionreply.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    static const char* const encodings[] = {
        "", "gzip", "deflate", "identity", "gzip, deflate", "x-gzip", "br"};
    const QByteArray encoding =
        encodings[input.ConsumeIntegralInRange<size_t>(0, std::size(encodings) - 1)];
    const QByteArray type = QByteArray::fromStdString(input.ConsumeRandomLengthString(40));
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray body(rest.data(), qsizetype(rest.size()));

    if (const auto inflated = inflateReplyBody(body, encoding)) {
        if (inflated->size() > kVersionReplyLimit)
            std::abort();
    }
    const QString version = readVersionReply(body, encoding, type);
    if (!version.isEmpty()) {
        if (replyVersion(version) != version || compareVersions(version, version) != 0)
            std::abort();
        const int up = compareVersions(version, QStringLiteral("2.0.0.7"));
        const int down = compareVersions(QStringLiteral("2.0.0.7"), version);
        if ((up > 0) != (down < 0) || (up == 0) != (down == 0))
            std::abort();
    }
    return 0;
}
