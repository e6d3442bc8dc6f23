#include "shell/ui/aboutform.h"

#include "common/shellopen.h"
#include "settings/appglobals.h"
#include "shell/ui/productpicture.h"
#include "widgets/fonts.h"
#include "widgets/rectangle.h"
#include "widgets/windowplace.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QUrl>

namespace {

const QSize kDesignedSize(338, 524);
// The size the window takes from its first showing on.
const QSize kShownSize(340, 521);

const QString kIconSetAddress = QStringLiteral("https://gitlab.gnome.org/GNOME/adwaita-icon-theme");

QLabel* makeText(const QString& text, const QRect& geometry, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Drawn on the paper, the palette's base, as text in a field is.
    label->setForegroundRole(QPalette::Text);
    return label;
}

// Both parts are escaped, so a quote or ampersand in an address cannot end the attribute or start
// an entity. The two-argument arg() fills both places in one pass, which leaves percent signs in
// an address, as in "%20", untouched.
QString linkHtml(const QString& address, const QString& shown)
{
    return QStringLiteral("<a href=\"%1\">%2</a>")
        .arg(address.toHtmlEscaped(), shown.toHtmlEscaped());
}

} // namespace

TAboutForm::TAboutForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutForm"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    resize(kDesignedSize);
    setFont(designFont(11));

    // The paper follows the desktop's colours, and so do its texts and links.
    auto* Rectangle1 = new TRectangle(QPalette::Base, QColor(0x76, 0x41, 0x8f), 5, this);
    auto* Layout1 = new QHBoxLayout(this);
    Layout1->setContentsMargins(0, 0, 0, 0);
    Layout1->addWidget(Rectangle1);

    Image1 = new QLabel(Rectangle1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(16, 16, 305, 281);
    Image1->setAlignment(Qt::AlignCenter);

    Label1 =
        makeText(QStringLiteral("Software Title: Torvane"), QRect(16, 310, 305, 17), Rectangle1);
    VersionLabel =
        makeText(QStringLiteral("Version: 1.0.0.0"), QRect(16, 329, 120, 17), Rectangle1);
    Label1->setObjectName(QStringLiteral("Label1"));
    VersionLabel->setObjectName(QStringLiteral("VersionLabel"));
    TMSFMXHTMLText1 = makeText(QStringLiteral("Desgined and Developed by Norvalt Software"),
                               QRect(16, 369, 305, 20), Rectangle1);

    // The products live on the maker's own site, so their names tell them apart.
    const QString home = NorvaltURL;
    TMSFMXHTMLText2 =
        makeText(linkHtml(home + QStringLiteral("apps/quillfen/"), QStringLiteral("Quillfen")),
                 QRect(16, 395, 137, 20), Rectangle1);
    TMSFMXHTMLText3 =
        makeText(linkHtml(home + QStringLiteral("apps/tessivo/"), QStringLiteral("Tessivo")),
                 QRect(16, 412, 153, 20), Rectangle1);
    TMSFMXHTMLText4 =
        makeText(linkHtml(home + QStringLiteral("apps/marrowline/"), QStringLiteral("Marrowline")),
                 QRect(16, 429, 153, 20), Rectangle1);
    TMSFMXHTMLText5 =
        makeText(linkHtml(home, QUrl(home).host()), QRect(16, 447, 145, 20), Rectangle1);
    TMSFMXHTMLText6 = makeText(QStringLiteral("Icons licensed for comercial-use free at:"),
                               QRect(176, 392, 145, 41), Rectangle1);
    TMSFMXHTMLText6->setWordWrap(true);
    TMSFMXHTMLText7 = makeText(linkHtml(kIconSetAddress, QStringLiteral("Adwaita Icon Theme")),
                               QRect(176, 422, 145, 20), Rectangle1);
    TMSFMXHTMLText7->setToolTip(QStringLiteral(
        "Adwaita icon theme by the GNOME Project, under CC BY-SA 3.0 US or LGPL v3"));

    const QList<QLabel*> texts{TMSFMXHTMLText1, TMSFMXHTMLText2, TMSFMXHTMLText3, TMSFMXHTMLText4,
                               TMSFMXHTMLText5, TMSFMXHTMLText6, TMSFMXHTMLText7};
    for (qsizetype i = 0; i < texts.size(); ++i)
        texts[i]->setObjectName(QStringLiteral("TMSFMXHTMLText") + QString::number(i + 1));

    for (QLabel* link :
         {TMSFMXHTMLText2, TMSFMXHTMLText3, TMSFMXHTMLText4, TMSFMXHTMLText5, TMSFMXHTMLText7}) {
        link->setTextFormat(Qt::RichText);
        link->setOpenExternalLinks(false);
        // Tab reaches each link and Enter opens it, as a click does.
        link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
        connect(link, &QLabel::linkActivated, this, &TAboutForm::OnAnchorClick);
    }

    Button1 = new QPushButton(QStringLiteral("Resources"), Rectangle1);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(16, 480, 84, 26);
    connect(Button1, &QPushButton::clicked, this, &TAboutForm::Button1Click);
    Button2 = new QPushButton(QStringLiteral("Close"), Rectangle1);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(238, 480, 84, 26);
    Button2->setDefault(true);
    connect(Button2, &QPushButton::clicked, this, &TAboutForm::Button2Click);
}

void TAboutForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TAboutForm::FormShow()
{
    // Painted at the first showing, for the screen it shows on: most runs
    // never open this window.
    if (Image1->pixmap().isNull()) {
        // The 400 × 354 picture is scaled in device pixels to fit the label's 305 × 281. At ratio
        // 2 that is a box of 610 × 562, where the width decides, giving about 610 × 540.
        const qreal ratio = devicePixelRatio();
        QPixmap picture = QPixmap::fromImage(productPicture().scaled(
            Image1->size() * ratio, Qt::KeepAspectRatio, Qt::SmoothTransformation));
        // Without the ratio the label would take those pixels for logical ones and show the
        // picture twice as large at ratio 2.
        picture.setDevicePixelRatio(ratio);
        Image1->setPixmap(picture);
    }
    VersionLabel->setText(QStringLiteral("Version: ") + SOFTVERSION);
    // Centred with the size it has now, which is the designed one only the
    // first time; from then on it keeps the size it takes here.
    move(centredOnParent(this, size()));
    resize(kShownSize);
    Button2->setFocus();
}

void TAboutForm::Button1Click()
{
    ShowWebpage(ResourcesURL);
}

void TAboutForm::Button2Click()
{
    // Unless WA_DeleteOnClose is set, this only hides the dialog, so the same object can be shown
    // again.
    close();
}

void TAboutForm::OnAnchorClick(const QString& anchor)
{
    ShowWebpage(anchor);
}
