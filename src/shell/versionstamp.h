#pragma once

#include <QLocale>
#include <QString>
#include <QTime>

// The time stamp that the version request carries, so that no cache on the
// way answers it: the time of day as a fraction of the day in the general
// format with up to 15 significant digits, written with the locale's decimal
// separator, and with every "." then deleted. Noon gives "05" with a "."
// separator and "0,5" with a comma; midnight gives "0"; below 0.00001 the
// fraction is written as mantissa, "E-" and exponent.
QString versionTimeStamp(const QTime& time, const QLocale& locale);
