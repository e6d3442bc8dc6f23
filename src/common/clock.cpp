/*
 * Hands out the clock in use, which is not owned here; installing null brings back the system
 * clock.
 */
#include "common/clock.h"

namespace {

class SystemClock final : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
};

SystemClock systemClock;
const Clock* current = &systemClock;

} // namespace

const Clock& currentClock()
{
    return *current;
}

void installClock(const Clock* c)
{
    current = c ? c : &systemClock;
}
