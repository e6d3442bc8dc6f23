#pragma once

#include "search/searchfilters.h"
#include "search/searchrequest.h"

#include <QDialog>
#include <QList>

class QCheckBox;
class QComboBox;
class QLineEdit;

// The Filters window: targeting filters grouped by the post types they
// narrow, and the split of the period. IDs are checked at Ok.
class TFiltersForm : public QDialog
{
    Q_OBJECT

public:
    explicit TFiltersForm(QWidget* parent = nullptr);

    // Shows the filters; canSplit is false while the period is "Anytime".
    void openWith(const SearchFilters& filters, PeriodSplit split, bool canSplit);

Q_SIGNALS:
    // Ok with every ID readable.
    void filtersChosen(const SearchFilters& filters, PeriodSplit split);

public Q_SLOTS:
    void accept() override;
    void ClearFiltersClick();

private:
    struct IdField
    {
        QLineEdit* edit;
        QString name;
        QString SearchFilters::*member;
    };

    QLineEdit* idEdit(const char* objectName, const QString& name, QString SearchFilters::*member);

    QList<IdField> m_ids;
    QCheckBox* PublicCB;
    QCheckBox* NewestCB;
    QCheckBox* VerifiedCB;
    QComboBox* VideoSourceCombo;
    QComboBox* SplitCombo;
};
