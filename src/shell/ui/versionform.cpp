#include "shell/ui/versionform.h"

#include "common/shellopen.h"
#include "settings/appglobals.h"
#include "widgets/fonts.h"
#include "widgets/rectangle.h"
#include "widgets/windowplace.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace {

// A label that shows a dotted frame while it has the keyboard focus.
class FocusFrameLabel : public QLabel
{
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QLabel::paintEvent(event);
        if (!hasFocus())
            return;
        QPainter painter(this);
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        // drawRect covers one pixel more than the width and height it is given, hence 9 and not 8
        // on the far sides. In a label of 377 × 50 the frame spans columns 8 to 368 and rows 8 to
        // 41, which leaves 8 pixels on every side.
        painter.drawRect(rect().adjusted(8, 8, -9, -9));
    }
};

QLabel* makeLabel(const QString& text, const QRect& geometry, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

} // namespace

TVersionForm::TVersionForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("VersionForm"));
    setWindowTitle(QStringLiteral("Software Version"));
    setFixedSize(443, 290);
    setFont(designFont(11));

    auto* Rectangle1 = new TRectangle(QColor(0x3d, 0xbb, 0x55), Qt::black, 1, this);
    Rectangle1->setGeometry(0, 0, 443, 240);

    TMSFMXHTMLText1 = makeLabel(QStringLiteral("New Software Version Available"),
                                QRect(16, 8, 409, 33), Rectangle1);
    TMSFMXHTMLText1->setObjectName(QStringLiteral("TMSFMXHTMLText1"));
    TMSFMXHTMLText1->setFont(designFont(20, true));
    TMSFMXHTMLText1->setAlignment(Qt::AlignCenter);

    auto* Rectangle3 = new TRectangle(QColor(0xe0, 0xe0, 0xe0), Qt::black, 1, Rectangle1);
    Rectangle3->setGeometry(16, 47, 409, 160);

    TMSFMXHTMLText2 = makeLabel(
        QStringLiteral("There is a new version update available for download. Click the link "
                       "below to learn how to download and install the latest version."),
        QRect(16, 16, 377, 50), Rectangle3);
    TMSFMXHTMLText2->setObjectName(QStringLiteral("TMSFMXHTMLText2"));
    TMSFMXHTMLText2->setWordWrap(true);

    InstalledLabel =
        makeLabel(QStringLiteral("Installed Version:"), QRect(16, 77, 361, 17), Rectangle3);
    InstalledLabel->setObjectName(QStringLiteral("InstalledLabel"));
    AvailableLabel =
        makeLabel(QStringLiteral("Available Version: "), QRect(16, 98, 353, 17), Rectangle3);
    AvailableLabel->setObjectName(QStringLiteral("AvailableLabel"));

    // The anchor leads nowhere: a click anywhere on the label is what acts,
    // so the label keeps its mouse events from the text engine.
    LinkLabel = new FocusFrameLabel(QStringLiteral("<a href=\"#\">Click Here to Close Software "
                                                   "and go to the Download Page</a>"),
                                    Rectangle3);
    LinkLabel->setGeometry(16, 111, 377, 50);
    LinkLabel->setObjectName(QStringLiteral("LinkLabel"));
    LinkLabel->setTextFormat(Qt::RichText);
    LinkLabel->setAlignment(Qt::AlignCenter);
    LinkLabel->setWordWrap(true);
    LinkLabel->setTextInteractionFlags(Qt::NoTextInteraction);
    LinkLabel->setCursor(Qt::PointingHandCursor);
    LinkLabel->setFocusPolicy(Qt::StrongFocus);
    LinkLabel->installEventFilter(this);

    auto* Rectangle2 = new TRectangle(QColor(0x30, 0xa3, 0x46), Qt::black, 1, this);
    Rectangle2->setGeometry(0, 240, 443, 50);

    Button1 = new QPushButton(QStringLiteral("Close"), Rectangle2);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry((443 - 96) / 2, (50 - 30) / 2, 96, 30);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TVersionForm::Button1Click);
    setTabOrder(Button1, LinkLabel);
}

void TVersionForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TVersionForm::FormShow()
{
    move(centredOnParent(this, size()));
    InstalledLabel->setText(QStringLiteral("Installed Version: ") + SOFTVERSION);
    AvailableLabel->setText(QStringLiteral("Available Version: ") + SOFTCHECKEDVERSION);
    // Close takes the focus: a reflexive Return must not end the program.
    Button1->setFocus();
}

// The filter sees the label's events before the label does. Returning true ends their handling;
// everything else goes on to QDialog.
bool TVersionForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == LinkLabel) {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            // A release reaches the label where the press began even if the pointer has left it,
            // so the position is checked: dragging away cancels the click.
            if (mouse->button() == Qt::LeftButton &&
                LinkLabel->rect().contains(mouse->position().toPoint())) {
                LinkLabelClick();
                return true;
            }
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Left to the dialog, Return would press its default button, Close; the focused link
            // takes the key instead.
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                LinkLabelClick();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

// The query is appended with its own question mark, so DownloadURL must not contain one.
void TVersionForm::LinkLabelClick()
{
    // The installed version goes along, so the page can tell what to offer.
    ShowWebpage(DownloadURL + QStringLiteral("?s=pelmora&ver=") + SOFTVERSION);
    // exit() only tells the event loop to stop, so this method and the event filter still return
    // normally.
    QCoreApplication::exit(0);
}

void TVersionForm::Button1Click()
{
    close();
}
