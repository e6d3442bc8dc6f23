#include "widgets/fonts.h"

#include <QGuiApplication>
#include <QTextLayout>

#include <fontconfig/fontconfig.h>
#include <sys/resource.h>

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
        m_fontconfig = std::thread([] {
            // Qt connects to the display meanwhile, and on a machine of two
            // cores this thread would take one from it and the display
            // server: it runs in the gaps. Linux gives each thread its own
            // nice value; the main thread keeps its own.
            [[maybe_unused]] const int lowered = ::setpriority(PRIO_PROCESS, 0, 19);
            lookUpDesignFamily();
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
    if (m_qt.joinable())
        return;
    // At the main thread's own priority: the main thread soon waits for what
    // this one holds of Qt's font database, and a thread that lowered its
    // priority may not raise it again.
    try {
        m_qt = std::thread(lookUpInQt);
    } catch (const std::system_error&) {
        // The first text does it all then.
    }
}

void FontLookupWarmUp::wait()
{
    for (std::thread* thread : {&m_fontconfig, &m_qt}) {
        if (thread->joinable())
            thread->join();
    }
}
