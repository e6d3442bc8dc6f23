#pragma once

#include "search/browserlaunch.h"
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

private:
    void openOnward();
    // Why the launch could not start; empty when it started.
    QString startLaunch(const Launch& launch) const;
    void finish();

    OpenOptions m_options;
    QStringList m_addresses;
    QList<Launch> m_launches;
    QString m_browserName;
    QString m_problem; // why the launches could not be planned
    QTimer m_pause;
    int m_opened = 0;
    bool m_started = false;
    bool m_finished = false;
};
