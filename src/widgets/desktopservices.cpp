#include "widgets/desktopservices.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QUrl>

QMessageBox* createMessageBox(MessageKind kind, const QString& text, QWidget* parent,
                              DefaultAnswer defaultAnswer)
{
    auto* box = new QMessageBox(parent);
    box->setText(text);
    switch (kind) {
    case MessageKind::Warning:
        box->setIcon(QMessageBox::Warning);
        box->setWindowTitle(QStringLiteral("Warning"));
        break;
    case MessageKind::Error:
        box->setIcon(QMessageBox::Critical);
        box->setWindowTitle(QStringLiteral("Error"));
        break;
    case MessageKind::Information:
        box->setIcon(QMessageBox::Information);
        box->setWindowTitle(QStringLiteral("Information"));
        break;
    case MessageKind::Confirmation:
        box->setIcon(QMessageBox::Question);
        box->setWindowTitle(QStringLiteral("Confirm"));
        break;
    }
    if (kind == MessageKind::Confirmation) {
        box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box->setDefaultButton(defaultAnswer == DefaultAnswer::Yes ? QMessageBox::Yes
                                                                  : QMessageBox::No);
        box->setEscapeButton(QMessageBox::No);
    } else {
        box->setStandardButtons(QMessageBox::Ok);
    }
    return box;
}

namespace {
QWidget* boxParent()
{
    // Null when no window of the application is active; the box then opens without a parent.
    return QApplication::activeWindow();
}
} // namespace

void QtMessageBoxes::show(MessageKind kind, const QString& text)
{
    QMessageBox* box = createMessageBox(kind, text, boxParent());
    // Blocks in a local event loop until the user answers, so the box can be deleted right after.
    box->exec();
    delete box;
}

bool QtMessageBoxes::confirm(const QString& text, DefaultAnswer defaultAnswer)
{
    QMessageBox* box =
        createMessageBox(MessageKind::Confirmation, text, boxParent(), defaultAnswer);
    const int answer = box->exec();
    delete box;
    return answer == QMessageBox::Yes;
}

void QtOpener::open(const QString& target)
{
    const QUrl url = openableUrl(target);
    if (url.isValid())
        QDesktopServices::openUrl(url);
}

void QtClipboard::setText(const QString& text)
{
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

QString QtClipboard::readText() const
{
    const QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->text() : QString();
}
