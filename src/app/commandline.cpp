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

InfoRequest ReadInfoRequest(const QStringList& arguments)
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

QString InfoText(InfoRequest request)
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
