#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>
#include <QStringList>

// The values an option's argument takes, for the completion to offer.
struct CompletedValues
{
    QString option; // one of the option's names
    QStringList values;
    bool commaList = false; // the argument is a comma-separated list of values
};

// A bash completion script for program, written from the option list its
// parser uses, so that an option or value added there is completed without
// further work. Options hidden from the help are not offered; after an option
// that takes an argument, only its listed values are, or nothing.
QString bashCompletionScript(const QString& program, const QList<QCommandLineOption>& options,
                             const QList<CompletedValues>& values);
