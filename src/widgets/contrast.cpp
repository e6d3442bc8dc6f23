#include "widgets/contrast.h"

#include <QPalette>
#include <QWidget>

#include <cmath>

namespace {

double linear(double channel)
{
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

QColor blend(const QColor& from, const QColor& to, double share)
{
    const auto mix = [share](double a, double b) { return a + (b - a) * share; };
    return QColor::fromRgbF(float(mix(from.redF(), to.redF())),
                            float(mix(from.greenF(), to.greenF())),
                            float(mix(from.blueF(), to.blueF())));
}

} // namespace

double relativeLuminance(const QColor& colour)
{
    const QColor rgb = colour.toRgb();
    return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) +
           0.0722 * linear(rgb.blueF());
}

double contrastRatio(const QColor& a, const QColor& b)
{
    const double la = relativeLuminance(a);
    const double lb = relativeLuminance(b);
    return (qMax(la, lb) + 0.05) / (qMin(la, lb) + 0.05);
}

QColor readableTextOn(const QColor& fill)
{
    const QColor black(Qt::black);
    const QColor white(Qt::white);
    return contrastRatio(black, fill) >= contrastRatio(white, fill) ? black : white;
}

QColor disabledTextOn(const QColor& fill)
{
    const QColor text = readableTextOn(fill);
    // The furthest step toward the fill that stays readable.
    for (double share = 0.4; share > 0.0; share -= 0.05) {
        const QColor faded = blend(text, fill, share);
        if (contrastRatio(faded, fill) >= kReadableContrast)
            return faded;
    }
    return text;
}

void setTextColoursForFill(QWidget* widget, const QColor& fill)
{
    const QColor text = readableTextOn(fill);
    const QColor disabled = disabledTextOn(fill);
    // Dark blue on light fills, light blue on dark ones, as browsers draw links.
    const QColor link =
        text == QColor(Qt::black) ? QColor(0x00, 0x33, 0x99) : QColor(0x9f, 0xc5, 0xff);
    QPalette palette = widget->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::WindowText, text);
        palette.setColor(group, QPalette::Link, link);
    }
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    palette.setColor(QPalette::Disabled, QPalette::Link, disabled);
    widget->setPalette(palette);
}

void setCaptionColoursForFill(QWidget* caption, const QColor& fill)
{
    const QColor text = readableTextOn(fill);
    const QColor disabled = disabledTextOn(fill);
    QPalette palette = caption->palette();
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Active, role, text);
        palette.setColor(QPalette::Inactive, role, text);
        palette.setColor(QPalette::Disabled, role, disabled);
    }
    caption->setPalette(palette);
}
