#include "shell/versionstamp.h"

namespace {

constexpr double kMsecsPerDay = 24.0 * 60 * 60 * 1000;
constexpr int kSignificantDigits = 15;
// From this exponent down the general format turns scientific.
constexpr int kLowestFixedExponent = -5;

} // namespace

QString versionTimeStamp(const QTime& time, const QLocale& locale)
{
    const double fraction = time.isValid() ? time.msecsSinceStartOfDay() / kMsecsPerDay : 0.0;
    if (fraction == 0.0)
        return QStringLiteral("0");

    // "d.dddddddddddddde-XX" holds the rounded significant digits and the
    // exponent; the digits are always ASCII, only the separator is the locale's.
    const QString scientific = QString::number(fraction, 'e', kSignificantDigits - 1);
    const qsizetype e = scientific.indexOf(u'e');
    QString digits = scientific.left(e).remove(u'.');
    const int exponent = scientific.mid(e + 1).toInt();
    while (digits.size() > 1 && digits.endsWith(u'0'))
        digits.chop(1);

    const QString separator = locale.decimalPoint();
    QString text;
    // A time of day stays below one day, so the exponent is negative.
    if (exponent >= kLowestFixedExponent) {
        text = u'0' + separator + QString(-exponent - 1, u'0') + digits;
    } else {
        text = digits.left(1);
        if (digits.size() > 1)
            text += separator + digits.mid(1);
        text += QStringLiteral("E-") + QString::number(-exponent);
    }
    return text.remove(u'.');
}
