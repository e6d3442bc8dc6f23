/*
 * Paints the picture back to front on a transparent image: the gradient panel, three tilted posts,
 * the magnifier over them and the text last. The two helpers move and turn the painter's
 * coordinates and restore them before returning, so the order of calls decides only what covers
 * what. Nothing is kept between calls.
 */
#include "shell/ui/productpicture.h"

#include "widgets/fonts.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

const QColor kDeepPlum(0x4a, 0x24, 0x5c);
const QColor kGreen(0x3d, 0xbb, 0x55);
const QColor kPaper(0xfb, 0xf9, 0xfd);
const QColor kInk(0xc9, 0xbd, 0xd3);

// The origin moves to the card's centre first, so the card turns about its own middle; a positive
// angle turns it clockwise. A card of 230 × 124 then spans -115 to 115 and -62 to 62.
void drawPost(QPainter& painter, const QRectF& card, qreal angle, const QColor& avatar)
{
    painter.save();
    painter.translate(card.center());
    painter.rotate(angle);
    const QRectF box(-card.width() / 2, -card.height() / 2, card.width(), card.height());
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 50));
    painter.drawRoundedRect(box.translated(4, 6), 12, 12);
    painter.setBrush(kPaper);
    painter.drawRoundedRect(box, 12, 12);
    painter.setBrush(avatar);
    painter.drawEllipse(QRectF(box.left() + 16, box.top() + 16, 34, 34));
    painter.setBrush(kInk);
    painter.drawRoundedRect(QRectF(box.left() + 60, box.top() + 20, box.width() * 0.45, 9), 4, 4);
    painter.drawRoundedRect(QRectF(box.left() + 60, box.top() + 36, box.width() * 0.3, 7), 3, 3);
    for (int line = 0; line < 3; ++line) {
        // The third line is shorter, like the end of a paragraph: for a card width of 230 the
        // first two measure 198 and the last 117.5.
        const qreal width = box.width() - 32 - (line == 2 ? box.width() * 0.35 : 0);
        painter.drawRoundedRect(QRectF(box.left() + 16, box.top() + 64 + line * 16, width, 8), 4,
                                4);
    }
    painter.restore();
}

void drawMagnifier(QPainter& painter, const QPointF& centre, qreal radius)
{
    painter.save();
    painter.translate(centre);
    // The handle is laid along the x axis, and this turn makes it point to the lower right.
    painter.rotate(45);
    // The handle first, so the rim covers its end.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kGreen.darker(160));
    painter.drawRoundedRect(QRectF(radius * 0.9, -radius * 0.22, radius * 1.25, radius * 0.44),
                            radius * 0.2, radius * 0.2);
    QRadialGradient glass(QPointF(-radius * 0.3, -radius * 0.3), radius * 1.3);
    glass.setColorAt(0, QColor(255, 255, 255, 150));
    glass.setColorAt(1, QColor(200, 240, 210, 70));
    painter.setBrush(glass);
    painter.setPen(QPen(kGreen, radius * 0.18));
    painter.drawEllipse(QPointF(0, 0), radius, radius);
    painter.setPen(QPen(QColor(255, 255, 255, 200), radius * 0.07, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    // drawArc counts in sixteenths of a degree, counterclockwise from three o'clock. The arc runs
    // from 100° to 160°, which the turn of 45° brings to 55° to 115°, near the top of the glass.
    painter.drawArc(QRectF(-radius * 0.7, -radius * 0.7, radius * 1.4, radius * 1.4), 100 * 16,
                    60 * 16);
    painter.restore();
}

} // namespace

QImage productPicture()
{
    QImage image(400, 354, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so the corners outside the rounded panel need this.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);

    QLinearGradient sky(0, 0, 400, 354);
    sky.setColorAt(0, QColor(0x9b, 0x6a, 0xb3));
    sky.setColorAt(1, kDeepPlum);
    painter.setPen(Qt::NoPen);
    painter.setBrush(sky);
    painter.drawRoundedRect(QRectF(0, 0, 400, 354), 28, 28);

    drawPost(painter, QRectF(34, 44, 230, 124), -10, QColor(0xe8, 0x8f, 0x3c));
    drawPost(painter, QRectF(88, 66, 230, 124), 7, QColor(0x4a, 0x90, 0xd9));
    drawPost(painter, QRectF(60, 118, 230, 124), -2, kGreen);
    drawMagnifier(painter, QPointF(270, 132), 62);

    painter.setPen(Qt::white);
    painter.setFont(designFont(52, true));
    painter.drawText(QRectF(0, 262, 400, 60), Qt::AlignCenter, QStringLiteral("Torvane"));
    painter.setPen(QColor(255, 255, 255, 200));
    painter.setFont(designFont(16));
    painter.drawText(QRectF(0, 314, 400, 24), Qt::AlignCenter,
                     QStringLiteral("Find the posts that matter"));
    return image;
}
