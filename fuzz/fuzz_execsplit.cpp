// Splits any text as a desktop entry's Exec line: the arguments of a line
// that splits, each quoted again, split back the same; and planning launches
// from them never crashes and keeps the program as written.

#include "search/browserlaunch.h"

#include <cstdlib>

namespace {

// The argument in double quotes, with the characters the quotes reserve
// escaped.
QString quoted(const QString& argument)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            out += u'\\';
        out += c;
    }
    return out + u'"';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString exec = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QStringList> arguments = splitExec(exec);
    if (!arguments)
        return 0;
    QStringList requoted;
    for (const QString& argument : *arguments)
        requoted << quoted(argument);
    const std::optional<QStringList> again = splitExec(requoted.join(u' '));
    if (!again || *again != *arguments)
        std::abort();
    // The line split as it is, with blanks around it, splits the same.
    const std::optional<QStringList> padded = splitExec(QStringLiteral(" \t") + exec + u'\n');
    if (!padded || *padded != *arguments)
        std::abort();

    const QStringList addresses{QStringLiteral("https://a.example/%u"),
                                QStringLiteral("https://b.example/?q=%25U")};
    const auto launches = planLaunches(*arguments, familyOfProgram(arguments->value(0)), true,
                                       QStringLiteral("p"), addresses);
    if (!launches)
        return 0;
    if (launches->isEmpty() || launches->size() > addresses.size())
        std::abort();
    for (const Launch& launch : *launches) {
        if (launch.program != arguments->constFirst())
            std::abort();
    }
    return 0;
}
