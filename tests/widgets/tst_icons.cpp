#include "widgets/icons.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>
#include <QTest>

namespace {

struct Named
{
    const char* name;
    QIcon icon;
    QString file; // the 16-pixel image it shows, or empty for one drawn here
    QList<int> sizes;
};

QList<Named> everyIcon()
{
    const QList<int> buttons{16, 32, 64};
    return {
        {"close", appIcon(AppIcon::Close), QStringLiteral(":/icons/close-16.png"), buttons},
        {"about", appIcon(AppIcon::About), QStringLiteral(":/icons/about-16.png"), buttons},
        {"help", appIcon(AppIcon::Help), QStringLiteral(":/icons/help-16.png"), buttons},
        {"check", appIcon(AppIcon::Check), QStringLiteral(":/icons/check-16.png"), buttons},
        {"copy", appIcon(AppIcon::Copy), QStringLiteral(":/icons/copy-16.png"), buttons},
        {"delete", appIcon(AppIcon::Delete), QStringLiteral(":/icons/delete-16.png"), buttons},
        {"clear", appIcon(AppIcon::Clear), QStringLiteral(":/icons/clear-16.png"), buttons},
        {"save", appIcon(AppIcon::Save), QStringLiteral(":/icons/save-16.png"), buttons},
        {"open", appIcon(AppIcon::Open), QStringLiteral(":/icons/open-16.png"), buttons},
        {"folder", appIcon(AppIcon::Folder), QStringLiteral(":/icons/folder-16.png"), buttons},
        {"defaults", appIcon(AppIcon::Defaults), QStringLiteral(":/icons/defaults-16.png"),
         buttons},
        {"search", appIcon(AppIcon::Search), QStringLiteral(":/icons/search-16.png"), buttons},
        {"home", appIcon(AppIcon::Home), QStringLiteral(":/icons/home-16.png"), buttons},
        {"history", appIcon(AppIcon::History), QStringLiteral(":/icons/history-16.png"), buttons},
        {"options", appIcon(AppIcon::Options), QStringLiteral(":/icons/options-16.png"), buttons},
        {"program",
         appIcon(AppIcon::Program),
         QStringLiteral(":/app/torvane-16.png"),
         {16, 32, 64, 128}},
        {"green check", greenCheckIcon(), QString(), buttons},
        {"maker", makerLogo(), QString(), buttons},
    };
}

QImage plain(const QPixmap& pixmap)
{
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

class TestIcons : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void everySizeAsked_data();
    void everySizeAsked();
    void disabledIsTheStylesGrey();
    void paintDrawsThePixmap();
    void makerLetterIsDrawn();
};

void TestIcons::everySizeAsked_data()
{
    QTest::addColumn<int>("index");
    const QList<Named> icons = everyIcon();
    for (int i = 0; i < icons.size(); ++i)
        QTest::newRow(icons[i].name) << i;
}

// Each size asked for is drawn from the smallest image that covers it and
// scaled down to it, the largest image serving anything bigger, as Qt's own
// icons answer; the image at a size of its own is that file's.
void TestIcons::everySizeAsked()
{
    QFETCH(int, index);
    const Named named = everyIcon().at(index);
    QVERIFY(!named.icon.isNull());
    QList<QSize> sizes;
    for (int side : named.sizes)
        sizes.append(QSize(side, side));
    QCOMPARE(named.icon.availableSizes(), sizes);

    const int largest = named.sizes.last();
    for (int asked : {8, 16, 24, 32, 48, 64, 100, 200}) {
        const QPixmap pixmap = named.icon.pixmap(asked);
        const int side = std::min(asked, largest);
        QCOMPARE(pixmap.size(), QSize(side, side));
        QCOMPARE(named.icon.actualSize(QSize(asked, asked)), QSize(side, side));
        // Asked again, the same image.
        QCOMPARE(plain(named.icon.pixmap(asked)), plain(pixmap));
    }
    // A size of its own is not scaled from a larger image.
    if (!named.file.isEmpty())
        QCOMPARE(plain(named.icon.pixmap(16)), plain(QPixmap(named.file)));
    // A copy, as a button holds, shows the same.
    const QIcon copy = named.icon;
    QCOMPARE(plain(copy.pixmap(32)), plain(named.icon.pixmap(32)));
}

void TestIcons::disabledIsTheStylesGrey()
{
    const QIcon icon = appIcon(AppIcon::Save);
    const QPixmap normal = icon.pixmap(32);
    const QPixmap disabled = icon.pixmap(QSize(32, 32), QIcon::Disabled);
    QVERIFY(plain(disabled) != plain(normal));
    QStyleOption option;
    option.palette = QApplication::palette();
    QCOMPARE(plain(disabled),
             plain(QApplication::style()->generatedIconPixmap(QIcon::Disabled, normal, &option)));
}

void TestIcons::paintDrawsThePixmap()
{
    const QIcon icon = greenCheckIcon();
    QImage painted(24, 24, QImage::Format_ARGB32_Premultiplied);
    painted.fill(Qt::transparent);
    {
        QPainter painter(&painted);
        icon.paint(&painter, QRect(0, 0, 24, 24));
    }
    QCOMPARE(painted, plain(icon.pixmap(24)));
    // The mark is green.
    bool green = false;
    for (int y = 0; y < 24 && !green; ++y) {
        for (int x = 0; x < 24 && !green; ++x) {
            const QColor c = painted.pixelColor(x, y);
            green = c.alpha() > 200 && c.green() > c.red() + 60 && c.green() > c.blue() + 60;
        }
    }
    QVERIFY(green);
}

void TestIcons::makerLetterIsDrawn()
{
    const QImage logo = plain(makerLogo().pixmap(64));
    // The letter's left stem is white, the ground beside it blue.
    const QColor stem = logo.pixelColor(20, 32);
    QVERIFY(stem.red() > 240 && stem.green() > 240 && stem.blue() > 240);
    QCOMPARE(logo.pixelColor(8, 32), QColor(0x1f, 0x4e, 0x8c));
    // The corners are rounded off.
    QCOMPARE(logo.pixelColor(0, 0).alpha(), 0);
}

QTEST_MAIN(TestIcons)
#include "tst_icons.moc"
