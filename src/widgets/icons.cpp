#include "widgets/icons.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QImageReader>
#include <QMap>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <functional>
#include <future>
#include <memory>
#include <system_error>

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
QImage readPngImage(const QString& file)
{
    QImageReader reader(file, "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QPixmap readPng(const QString& file)
{
    return QPixmap::fromImage(readPngImage(file));
}

// The sizes each icon is drawn in: the buttons' images, and the window
// icon's, which window managers show small.
const QList<int> kButtonSides{16, 32, 64};
const QList<int> kProgramSides{16, 32, 64, 128};

QString programIconFile(int side)
{
    return QStringLiteral(":/app/torvane-%1.png").arg(side);
}

// The window icon's every size is read when the main window's native window
// is made, which costs decoding at start; a worker reads them while the
// windows are being built. Images only: a pixmap belongs to the GUI thread.
std::shared_future<QMap<int, QImage>> programImages()
{
    static const std::shared_future<QMap<int, QImage>> images = [] {
        const auto read = [] {
            QMap<int, QImage> read;
            for (int side : kProgramSides)
                read.insert(side, readPngImage(programIconFile(side)));
            return read;
        };
        try {
            return std::async(std::launch::async, read).share();
        } catch (const std::system_error&) {
            return std::async(std::launch::deferred, read).share();
        }
    }();
    return images;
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

// Makes each size of an icon the first time it is asked for: decoding every
// size of every button's icon at start cost the main window's creation some
// milliseconds, and most sizes are never shown. It answers as Qt's own icons
// do: the smallest size that covers the request, scaled down to it, and the
// style's greyed form for a disabled button.
class OnDemandIconEngine final : public QIconEngine
{
public:
    using Make = std::function<QPixmap(int size)>;

    OnDemandIconEngine(QList<int> sizes, Make make)
        : m_made(std::make_shared<Made>(Made{std::move(sizes), std::move(make), {}, {}}))
    {}

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        if (size.isEmpty())
            return {};
        const quint64 key = quint64(size.width()) << 32 | quint64(size.height()) << 2 | mode;
        if (const auto found = m_made->shown.constFind(key); found != m_made->shown.cend())
            return *found;
        QPixmap pixmap = drawn(sideFor(size));
        if (pixmap.width() > size.width() || pixmap.height() > size.height())
            pixmap = pixmap.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        if ((mode == QIcon::Disabled || mode == QIcon::Selected) && qApp) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        }
        m_made->shown.insert(key, pixmap);
        return pixmap;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device()->devicePixelRatio();
        QPixmap shown = pixmap(rect.size() * ratio, mode, state);
        shown.setDevicePixelRatio(ratio);
        painter->drawPixmap(rect, shown);
    }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override
    {
        const int side = std::min({sideFor(size), size.width(), size.height()});
        return side > 0 ? QSize(side, side) : QSize();
    }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override
    {
        QList<QSize> sizes;
        for (int side : m_made->sides)
            sizes.append(QSize(side, side));
        return sizes;
    }

    // Copies share what is made: an icon is copied into every button that
    // shows it.
    QIconEngine* clone() const override { return new OnDemandIconEngine(*this); }

private:
    struct Made
    {
        QList<int> sides; // ascending
        Make make;
        QMap<int, QPixmap> drawn;      // by side
        QHash<quint64, QPixmap> shown; // by size asked for and mode
    };

    int sideFor(const QSize& size) const
    {
        const int wanted = std::max(size.width(), size.height());
        for (int side : m_made->sides) {
            if (side >= wanted)
                return side;
        }
        return m_made->sides.isEmpty() ? 0 : m_made->sides.last();
    }

    QPixmap drawn(int side) const
    {
        auto found = m_made->drawn.find(side);
        if (found == m_made->drawn.end())
            found = m_made->drawn.insert(side, m_made->make(side));
        return *found;
    }

    std::shared_ptr<Made> m_made;
};

QIcon onDemand(QList<int> sizes, OnDemandIconEngine::Make make)
{
    return QIcon(new OnDemandIconEngine(std::move(sizes), std::move(make)));
}

} // namespace

QIcon appIcon(AppIcon id)
{
    ensureResources();
    if (id == AppIcon::Program) {
        // Window managers show window icons small; a 256-pixel one would cost
        // the window's creation most of a megabyte. The desktop entry's icon
        // theme has the large sizes.
        return onDemand(kProgramSides, [images = programImages()](int size) {
            return QPixmap::fromImage(images.get().value(size));
        });
    }
    const QLatin1String name(baseName(id));
    return onDemand(kButtonSides, [name](int size) {
        return readPng(QStringLiteral(":/icons/%1-%2.png").arg(name).arg(size));
    });
}

QIcon greenCheckIcon()
{
    ensureResources();
    return onDemand(kButtonSides, [](int size) {
        return tinted(QStringLiteral(":/icons/check-%1.png").arg(size), QColor(0x2e, 0x9e, 0x3e));
    });
}

QIcon makerLogo()
{
    // The letter is drawn as a shape, not in a font: a bold face loaded for
    // this one toolbar button alone cost the main window's creation a few
    // milliseconds.
    return onDemand(kButtonSides, [](int size) {
        static const QPolygonF letter({{0.26, 0.78},
                                       {0.26, 0.22},
                                       {0.39, 0.22},
                                       {0.61, 0.58},
                                       {0.61, 0.22},
                                       {0.74, 0.22},
                                       {0.74, 0.78},
                                       {0.61, 0.78},
                                       {0.39, 0.42},
                                       {0.39, 0.78}});
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0x1f, 0x4e, 0x8c));
        painter.drawRoundedRect(QRectF(0, 0, size, size), size * 0.22, size * 0.22);
        painter.setBrush(Qt::white);
        painter.scale(size, size);
        painter.drawPolygon(letter);
        return pixmap;
    });
}
