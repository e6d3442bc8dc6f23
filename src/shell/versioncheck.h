#pragma once

#include "shell/versionfetch.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// One check of the newest version with the maker's server, asynchronous so
// the windows stay usable meanwhile. A version that the server names is kept
// in SOFTCHECKEDVERSION; one newer than this build's is announced. Every
// failure (no answer, a refused or unverified server, a status outside 2xx,
// a body that is too large or does not begin with a version, a network module
// that cannot be loaded) ends the check silently.
class VersionChecker : public QObject
{
    Q_OBJECT

public:
    // endpoint: the version page, to which "?v=" and a time stamp are added.
    // timeout: the longest the whole request may take.
    // trustedPem: the certificate authorities, in PEM, that may vouch for the
    // server; without them the system's trust store, read as the check needs it.
    VersionChecker(QString endpoint, std::chrono::milliseconds timeout,
                   std::optional<QByteArray> trustedPem = std::nullopt, QObject* parent = nullptr);

    // Sends the request and returns at once; does nothing while one is under way.
    void start();

Q_SIGNALS:
    // The server names a version newer than this build's.
    void newerVersionFound(const QString& version);
    // The check is over, whatever its outcome; it comes after newerVersionFound.
    void finished();

private:
    void announce(const QString& version);

    QString m_endpoint;
    std::chrono::milliseconds m_timeout;
    std::optional<QByteArray> m_trustedPem;
    QPointer<QObject> m_request;
};

// Asks the maker's server for the newest version. Returns at once with the
// check under way, which deletes itself when it is over; connect to it to hear
// of a newer version. Every failure is silent.
VersionChecker* CheckVersion();

// Where the install puts the request's module for a program in programDir.
QString installedVersionFetchFolder(const QString& programDir);

// The folders in which a program in programDir looks for the request's module,
// in order: where the install puts it (and the build folder, laid out alike);
// the program's own folder. Each only when the user or root owns it and no one
// else may write there. No other folder: the module is code the program runs.
QStringList versionFetchFolders(const QString& programDir);

// The module's entry point from the first of folders that has it as a file
// the user or root owns and no one else may write; null when none has.
StartVersionFetch loadVersionFetch(const QStringList& folders);

// The module's entry point from the program's own folders, loaded at the
// first call and kept; null when it cannot be loaded.
StartVersionFetch loadedVersionFetch();
