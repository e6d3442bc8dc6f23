#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

class QObject;

// The network side of the version check: one HTTPS GET. It lives in a module
// of its own, loaded at the first check, so that Qt's network stack and TLS
// are not loaded, nor their libraries linked, at the program's start.

struct VersionFetch
{
    QString address;
    QList<QPair<QByteArray, QByteArray>> headers;
    // The longest the whole request may take.
    std::chrono::milliseconds timeout{0};
    // The certificate authorities, in PEM, that may vouch for the server;
    // without them the system's trust store.
    std::optional<QByteArray> trustedPem;
    // A longer body ends the request as a failure.
    qsizetype bodyLimit = 0;
    // The longest the server may take to send the status and headers; no
    // headers by then ends the request as a failure.
    std::chrono::milliseconds headerTimeout{0};
};

struct VersionFetchResult
{
    // A 2xx reply, read whole within the time and size limits.
    bool ok = false;
    QByteArray body;
    QByteArray contentEncoding;
    QByteArray contentType;
};

using VersionFetchDone = std::function<void(const VersionFetchResult&)>;

// Sends the request and returns at once; done runs once, when it is over,
// whatever its outcome. The request is a child of parent; deleting it ends
// the request without calling done.
using StartVersionFetch = QObject* (*)(const VersionFetch& fetch, QObject* parent,
                                       const VersionFetchDone& done);

// The name under which the module exports its StartVersionFetch.
inline constexpr char kStartVersionFetchName[] = "torvaneStartVersionFetch";

// The module's file name, without the platform's suffix.
inline constexpr char kVersionFetchModule[] = "torvane-versionfetch";
