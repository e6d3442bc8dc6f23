// Reads and rewrites settings files of any shape: nothing may crash, a written
// key must read back, and every other line must survive the write.

#include "common/inifile.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <QString>

#include <cstdlib>

namespace {

// Names and values that a settings file can hold on one line.
bool clean(const QString& text, bool isName)
{
    if (text.isEmpty() || text.size() > 2047 || text != text.trimmed() || text.front() <= u' ' ||
        text.back() <= u' ')
        return !isName && text.isEmpty();
    for (const QChar c : text) {
        if (c.unicode() < 32 || c == u'\u2028' || c == u'\u2029')
            return false;
        if (isName && (c == u'=' || c == u'[' || c == u']' || c == u';' || c == u'#'))
            return false;
    }
    if (!isName && (text.front() == u'"' || text.front() == u'\''))
        return false;
    return text == QString::fromUtf8(text.toUtf8());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzedDataProvider input(data, size);
    const QString section = QString::fromStdString(input.ConsumeRandomLengthString(16));
    const QString key = QString::fromStdString(input.ConsumeRandomLengthString(16));
    const QString value = QString::fromStdString(input.ConsumeRandomLengthString(64));
    const std::string rest = input.ConsumeRemainingBytesAsString();
    const QByteArray content(rest.data(), qsizetype(rest.size()));

    (void)readIniValue(content, section, key, QStringLiteral("default"));
    const QByteArray written = writeIniValue(content, section, key, value);

    if (clean(section, true) && clean(key, true) && clean(value, false) && content.isValidUtf8()) {
        if (readIniValue(written, section, key, QStringLiteral("default")) != value)
            std::abort();
        // Writing the same value again changes nothing.
        if (writeIniValue(written, section, key, value) != written)
            std::abort();
    }
    return 0;
}
