#pragma once

#include <QString>

#include <exception>
#include <utility>

// The one error type of file commands (a file that cannot be created, opened or
// written, a grid file that the reader refuses, a settings file that cannot be
// written). Commands let it travel up to the window's reporting place, which
// shows it in an error box.
class FileError : public std::exception
{
public:
    explicit FileError(QString message) : m_message(std::move(message)) {}
    const QString& message() const { return m_message; }
    const char* what() const noexcept override { return "file error"; }

private:
    QString m_message;
};

// A file command's message: what failed, the file in quotes, and why, as in
// "Cannot create file "/home/me/list.tvns". No space left on device".
inline QString describeFileProblem(const char* what, const QString& path, const QString& reason)
{
    return QLatin1String(what) + QStringLiteral(" \"") + path + QStringLiteral("\". ") + reason;
}
