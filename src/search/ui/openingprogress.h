#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

// Shown while a run opens its addresses with a pause between them:
// "Opening 3 of 12", and a Stop button (or Escape) that ends the run.
class TOpeningProgress : public QDialog
{
    Q_OBJECT

public:
    explicit TOpeningProgress(QWidget* parent = nullptr);

public Q_SLOTS:
    void showProgress(int opened, int total);
    void runFinished();
    void reject() override;

Q_SIGNALS:
    void stopRequested();

private:
    QLabel* ProgressLabel;
    QPushButton* StopBtn;
};
