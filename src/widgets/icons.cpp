#include "widgets/icons.h"

#include <QImageReader>
#include <QPainter>
#include <QPixmap>

// The resources live in a static library, so they are registered by hand.
static void loadIconResources()
{
    Q_INIT_RESOURCE(torvane);
}

namespace {

const char* baseName(AppIcon id)
{
    switch (id) {
    case AppIcon::Close:
        return "close";
    case AppIcon::About:
        return "about";
    case AppIcon::Help:
        return "help";
    case AppIcon::Check:
        return "check";
    case AppIcon::Copy:
        return "copy";
    case AppIcon::Delete:
        return "delete";
    case AppIcon::Clear:
        return "clear";
    case AppIcon::Save:
        return "save";
    case AppIcon::Open:
        return "open";
    case AppIcon::Folder:
        return "folder";
    case AppIcon::Defaults:
        return "defaults";
    case AppIcon::Search:
        return "search";
    case AppIcon::Home:
        return "home";
    case AppIcon::History:
        return "history";
    case AppIcon::Options:
        return "options";
    case AppIcon::Program:
        return "program";
    }
    return "about";
}

// Naming the format and turning detection off keeps Qt from loading every
// image-format plugin to ask whether it reads the file.
QPixmap readPng(const QString& file)
{
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QPixmap tinted(const QString& file, const QColor& colour)
{
    QPixmap pixmap = readPng(file);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), colour);
    return pixmap;
}

void ensureResources()
{
    static const bool loaded = [] {
        loadIconResources();
        return true;
    }();
    (void)loaded;
}

} // namespace

QIcon appIcon(AppIcon id)
{
    ensureResources();
    QIcon icon;
    if (id == AppIcon::Program) {
        // Window managers show window icons small; a 256-pixel one would cost
        // the window's creation most of a megabyte. The desktop entry's icon
        // theme has the large sizes.
        for (int size : {16, 32, 64, 128})
            icon.addPixmap(readPng(QStringLiteral(":/app/torvane-%1.png").arg(size)));
        return icon;
    }
    for (int size : {16, 32, 64})
        icon.addPixmap(readPng(
            QStringLiteral(":/icons/%1-%2.png").arg(QLatin1String(baseName(id))).arg(size)));
    return icon;
}

QIcon greenCheckIcon()
{
    ensureResources();
    QIcon icon;
    for (int size : {16, 32, 64})
        icon.addPixmap(
            tinted(QStringLiteral(":/icons/check-%1.png").arg(size), QColor(0x2e, 0x9e, 0x3e)));
    return icon;
}

QIcon makerLogo()
{
    QIcon icon;
    for (int size : {16, 32, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1f, 0x4e, 0x8c));
        painter.drawRoundedRect(QRectF(0, 0, size, size), size * 0.22, size * 0.22);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(int(size * 0.72));
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(0, 0, size, size), Qt::AlignCenter, QStringLiteral("N"));
        icon.addPixmap(pixmap);
    }
    return icon;
}
