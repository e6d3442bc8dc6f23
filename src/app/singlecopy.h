#pragma once

#include <QObject>
#include <QString>

class QSocketNotifier;

// One running copy of the program per data folder, so that no copy writes
// over another's additions. The first copy holds a lock on a file beside the
// data; a later one finds it held, asks the first to come forward and ends.
// The system lets go of the lock when its holder ends, a crash included, so
// no copy ever finds a lock left behind.
class SingleCopy : public QObject
{
    Q_OBJECT

public:
    explicit SingleCopy(const QString& lockPath, QObject* parent = nullptr);
    ~SingleCopy() override;

    // True when this copy holds the data folder.
    bool first() const { return m_first; }

    // Why this copy can neither hold the folder nor find the copy that holds
    // it (a lock file that cannot be made, or that is a link, a device, a
    // folder or another user's); empty when first() or when another copy holds
    // the folder.
    const QString& problem() const { return m_problem; }

    // Asks the copy that holds the folder to bring its window forward; false
    // when there is none, or it cannot be reached.
    bool wakeFirst() const;

Q_SIGNALS:
    // A later copy asked this one to come forward.
    void wakeRequested();

private:
    int m_file = -1; // the lock file: held while this copy holds the folder, read when another does
    QString m_problem;
    bool m_first = false;
    QSocketNotifier* m_notifier = nullptr;
};
