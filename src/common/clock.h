#pragma once

#include <QDateTime>

// Today's date and the time of day come from here, so date logic can be tested
// on fixed dates.
class Clock
{
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
    QDate today() const { return now().date(); }
};

// The local time of the computer's clock, unless a test installed another.
const Clock& currentClock();
void installClock(const Clock* clock);
