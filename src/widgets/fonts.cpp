#include "widgets/fonts.h"

#include <QGuiApplication>
#include <QTextLayout>
#include <QThread>

#include <fontconfig/fontconfig.h>
#include <sys/resource.h>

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
    m_fontconfig.reset(QThread::create([] {
        // Qt connects to the display meanwhile, and on a machine of two
        // cores this thread would take one from it and the display server:
        // it runs in the gaps. Linux gives each thread its own nice value;
        // the main thread keeps its own. QThread's priorities only choose a
        // scheduling policy, which leaves the nice value as it is.
        [[maybe_unused]] const int lowered = ::setpriority(PRIO_PROCESS, 0, 19);
        lookUpDesignFamily();
    }));
    // Without a thread the first text looks the type up, as it would anyway.
    m_fontconfig->start();
}

FontLookupWarmUp::~FontLookupWarmUp()
{
    wait();
}

void FontLookupWarmUp::applicationReady()
{
    if (m_qt)
        return;
    // At the main thread's own priority: the main thread soon waits for what
    // this one holds of Qt's font database, and a thread that lowered its
    // priority may not raise it again.
    m_qt.reset(QThread::create(lookUpInQt));
    m_qt->start();
}

void FontLookupWarmUp::wait()
{
    for (QThread* thread : {m_fontconfig.get(), m_qt.get()}) {
        if (thread)
            thread->wait();
    }
}
