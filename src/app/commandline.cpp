#include "app/commandline.h"

#include <QCommandLineOption>
#include <QCommandLineParser>

namespace {

struct TorvaneOptions
{
    QCommandLineParser parser;
    QCommandLineOption help{QStringList{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("Show this help.")};
    QCommandLineOption version{QStringLiteral("version"), QStringLiteral("Show the version.")};

    TorvaneOptions()
    {
        parser.setApplicationDescription(QStringLiteral(
            "Composes Facebook search addresses for a phrase within a period and opens them in "
            "the default browser; keeps saved search phrases in named groups. Qt's own options, "
            "such as -platform or -style, are taken too."));
        // Qt's own options are single-dash words; read compacted, -stylesheet
        // would hold -h.
        parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
        parser.addOptions({help, version});
    }
};

} // namespace

InfoRequest readInfoRequest(const QStringList& arguments)
{
    TorvaneOptions options;
    // Unknown options are QApplication's to take or ignore, so a failed parse
    // still answers for the two known ones.
    options.parser.parse(arguments);
    if (options.parser.isSet(options.help))
        return InfoRequest::Help;
    if (options.parser.isSet(options.version))
        return InfoRequest::Version;
    return InfoRequest::None;
}

QString infoText(InfoRequest request)
{
    switch (request) {
    case InfoRequest::Help:
        return TorvaneOptions().parser.helpText();
    case InfoRequest::Version:
        return QStringLiteral("torvane " TORVANE_VERSION "\n");
    case InfoRequest::None:
        break;
    }
    return {};
}

namespace {

// The value of a Qt option that takes one ("-platform xcb"); Qt reads
// "--platform" the same.
QString qtOptionValue(const QStringList& arguments, QLatin1String name)
{
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        QStringView argument = arguments[i];
        if (argument.startsWith(u"--"))
            argument = argument.sliced(1);
        if (argument == name)
            return arguments[i + 1];
    }
    return {};
}

} // namespace

QString missingDisplay(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QString platforms = qtOptionValue(arguments, QLatin1String("-platform"));
    if (platforms.isEmpty())
        platforms = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    const bool x11 = !environment.value(QStringLiteral("DISPLAY")).isEmpty() ||
                     !qtOptionValue(arguments, QLatin1String("-display")).isEmpty();
    const bool wayland = !environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty();
    if (x11 || wayland)
        return {};
    // Qt tries each platform of a list in turn; one that needs no display
    // (offscreen, vnc, eglfs) starts.
    const QStringList names = platforms.split(u';', Qt::SkipEmptyParts);
    for (const QString& entry : names) {
        const QString name = entry.section(u':', 0, 0).trimmed();
        if (name != u"xcb" && !name.startsWith(u"wayland"))
            return {};
    }
    return QStringLiteral("torvane: no display to open the window on: DISPLAY and "
                          "WAYLAND_DISPLAY are not set (-platform or QT_QPA_PLATFORM may "
                          "choose another platform)");
}

QString unknownOption(const QStringList& arguments)
{
    TorvaneOptions options;
    if (options.parser.parse(arguments))
        return {};
    return QStringLiteral("torvane: %1 Try --help.").arg(options.parser.errorText());
}
