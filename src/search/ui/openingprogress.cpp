/*
 * Shows how far a paced run has got and passes on the user's wish to stop it. Each showProgress
 * call refreshes the text or, at the end, hides the window, while stopping goes through reject
 * alone.
 */
#include "search/ui/openingprogress.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TOpeningProgress::TOpeningProgress(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OpeningProgress"));
    setWindowTitle(QStringLiteral("Opening addresses"));
    ProgressLabel = new QLabel(this);
    ProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    StopBtn = new QPushButton(QStringLiteral("Stop"), this);
    StopBtn->setObjectName(QStringLiteral("StopBtn"));
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(StopBtn);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ProgressLabel);
    layout->addLayout(row);
    setMinimumWidth(260);
    connect(StopBtn, &QPushButton::clicked, this, &TOpeningProgress::reject);
}

void TOpeningProgress::showProgress(int opened, int total)
{
    // A run that opens everything at once has nothing to show.
    if (opened >= total) {
        runFinished();
        return;
    }
    // The address being opened is one past those done: opened 2 of 12 reads "Opening 3 of 12".
    ProgressLabel->setText(QStringLiteral("Opening %1 of %2").arg(opened + 1).arg(total));
    if (!isVisible())
        show();
}

void TOpeningProgress::runFinished()
{
    // Plain hiding bypasses reject, so a run that ends by itself emits no stopRequested.
    hide();
}

void TOpeningProgress::reject()
{
    Q_EMIT stopRequested();
    QDialog::reject();
}
