#include "search/openoptions.h"

#include <utility>

namespace {

// Used both ways, to read a name and to write one; a choice missing here would not be written at
// all.
const std::pair<const char16_t*, OpenOptions::Browser> kBrowsers[] = {
    {u"default", OpenOptions::Browser::Default},
    {u"installed", OpenOptions::Browser::Installed},
    {u"command", OpenOptions::Browser::Command},
};

QString section()
{
    return QStringView(kOptionsSection).toString();
}

QString readValue(const SettingsStore& store, const char* key)
{
    // A null default tells a missing key from an empty value.
    return store.ReadString(section(), QLatin1String(key), QString());
}

void readBool(const SettingsStore& store, const char* key, bool* value)
{
    // A missing key gives an empty text here, which matches neither pair, so the default stays, as
    // it does for a word such as "yes".
    const QString text = readValue(store, key).trimmed().toLower();
    if (text == u"1" || text == u"true")
        *value = true;
    else if (text == u"0" || text == u"false")
        *value = false;
}

// A hand-edited file may hold any number; one the window could not have
// written would stall or flood a search.
void readCount(const SettingsStore& store, const char* key, int maximum, int* value)
{
    bool ok = false;
    const int number = readValue(store, key).trimmed().toInt(&ok);
    if (ok && number >= 0 && number <= maximum)
        *value = number;
}

void readText(const SettingsStore& store, const char* key, QString* value)
{
    const QString text = readValue(store, key);
    // An empty value that is present does replace the default.
    if (!text.isNull())
        *value = text;
}

void writeValue(const SettingsStore& store, const char* key, const QString& value)
{
    store.WriteString(section(), QLatin1String(key), value);
}

// The settings file trims values and takes off one pair of enclosing quotes,
// so free text is always written quoted: a command such as
// "/opt/my browser/run" %U then reads back exactly as it was.
void writeText(const SettingsStore& store, const char* key, const QString& value)
{
    writeValue(store, key, u'"' + value + u'"');
}

} // namespace

OpenOptions readOpenOptions(const SettingsStore& store)
{
    OpenOptions options;
    const QString browser = readValue(store, "Browser").trimmed().toLower();
    for (const auto& [name, choice] : kBrowsers) {
        if (browser == QStringView(name))
            options.browser = choice;
    }
    readText(store, "BrowserEntry", &options.desktopId);
    readText(store, "BrowserCommand", &options.command);
    readBool(store, "PrivateWindow", &options.privateWindow);
    readText(store, "Profile", &options.profile);
    readCount(store, "PauseMs", kMaxPauseMs, &options.pauseMs);
    readCount(store, "AskAbove", kMaxAskAbove, &options.askAbove);
    readBool(store, "KeepHistory", &options.keepHistory);
    if (const QString rules = readValue(store, "AddressRules").trimmed(); !rules.isEmpty())
        options.addressRules = rules;
    return options;
}

void writeOpenOptions(const SettingsStore& store, const OpenOptions& options)
{
    for (const auto& [name, choice] : kBrowsers) {
        if (options.browser == choice)
            writeValue(store, "Browser", QString::fromUtf16(name));
    }
    writeText(store, "BrowserEntry", options.desktopId);
    writeText(store, "BrowserCommand", options.command);
    writeValue(store, "PrivateWindow",
               options.privateWindow ? QStringLiteral("1") : QStringLiteral("0"));
    writeText(store, "Profile", options.profile);
    writeValue(store, "PauseMs", QString::number(options.pauseMs));
    writeValue(store, "AskAbove", QString::number(options.askAbove));
    writeValue(store, "KeepHistory",
               options.keepHistory ? QStringLiteral("1") : QStringLiteral("0"));
    writeValue(store, "AddressRules", options.addressRules);
}
