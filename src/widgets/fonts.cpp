#include "widgets/fonts.h"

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
        m_thread = std::thread(lookUpDesignFamily);
    } catch (const std::system_error&) {
        // Without a thread the first text looks the type up, as it would anyway.
    }
}

FontLookupWarmUp::~FontLookupWarmUp()
{
    wait();
}

void FontLookupWarmUp::wait()
{
    if (m_thread.joinable())
        m_thread.join();
}
