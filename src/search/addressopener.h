#pragma once

#include "search/openoptions.h"

#include <QObject>
#include <QStringList>
#include <QTimer>

// Opens the addresses of one run with the chosen browser, in order, with the
// chosen pause between launches; can be stopped. The default browser goes
// through the opener, one address at a time, as before.
class AddressOpener : public QObject
{
    Q_OBJECT

public:
    AddressOpener(OpenOptions options, QStringList addresses, QObject* parent = nullptr);

    // Starts opening; the first launch happens before start() returns.
    void start();
    // Opens nothing more; finished() follows.
    void stop();

    int total() const;

Q_SIGNALS:
    // opened of total launches (or addresses, for the default browser) done.
    void progress(int opened, int total);
    // The browser could not be started: message names it and the reason.
    void failed(const QString& message);
    // Done, stopped or failed; comes once, last.
    void finished();
};
