#include "widgets/fonts.h"

#include <QGuiApplication>
#include <QTextLayout>

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace {

constexpr char kDesignFamily[] = "Verdana";

// What Qt's first lookup of the type asks fontconfig: the family with the
// settings' substitutions, and every face in order of closeness.
void lookUpDesignFamily()
{
    if (!FcInit())
        return;
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>(kDesignFamily));
    if (!pattern)
        return;
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    if (FcFontSet* faces = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result))
        FcFontSetDestroy(faces);
    FcPatternDestroy(pattern);
}

// What the first text in the type asks Qt's font database: its list of
// faces, then the family's closest face and fallbacks for a Latin text.
void lookUpInQt()
{
    const QFont font = designFont(11).resolve(QGuiApplication::font());
    QTextLayout layout(QStringLiteral("Search phrase:"), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
}

} // namespace

QFont designFont(int pixelSize, bool bold)
{
    QFont font(QString::fromLatin1(kDesignFamily));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

FontLookupWarmUp::FontLookupWarmUp()
{
    try {
        m_thread = std::thread([ready = m_applicationReady.get_future()]() mutable {
            lookUpDesignFamily();
            if (ready.get())
                lookUpInQt();
        });
    } catch (const std::system_error&) {
        // Without a thread the first text looks the type up, as it would anyway.
    }
}

FontLookupWarmUp::~FontLookupWarmUp()
{
    wait();
}

void FontLookupWarmUp::applicationReady()
{
    if (m_told)
        return;
    m_told = true;
    m_applicationReady.set_value(true);
}

void FontLookupWarmUp::wait()
{
    if (!m_told) {
        m_told = true;
        m_applicationReady.set_value(false);
    }
    if (m_thread.joinable())
        m_thread.join();
}
