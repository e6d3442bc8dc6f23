/*
 * Builds the application's windows one at a time and checks how they look and what they report to
 * accessibility tools: text contrast, clipped captions, accessible names, roles and table headers.
 * The data functions choose a window, sometimes with a style or a palette, and the test sets that
 * style or palette before make() creates the environment and the window in it. Helpers then pick
 * out the visible texts and the colour behind them. The environment and window are shared members,
 * so make() replaces them and cleanup() destroys them, the window first. cleanup() also puts back
 * the palette and style that a row changed.
 */
#include "saved/ui/dataform.h"
#include "saved/ui/savedgrid.h"
#include "search/ui/filtersform.h"
#include "search/ui/historyform.h"
#include "search/ui/mainform.h"
#include "search/ui/optionsform.h"
#include "shell/ui/aboutform.h"
#include "shell/ui/versionform.h"
#include "widgets/checkgrouppicker.h"
#include "widgets/contrast.h"
#include "widgets/gridview.h"
#include "widgets/rectangle.h"
#include "windowtest.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>

namespace {

// Gives the contrast test a dark scheme of its own, so its dark rows don't depend on how the
// desktop is set up.
QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x2d, 0x2d, 0x2d);
    const QColor base(0x1e, 0x1e, 0x1e);
    const QColor light(0xee, 0xee, 0xee);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, light);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::Text, light);
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    p.setColor(QPalette::ButtonText, light);
    p.setColor(QPalette::ToolTipBase, base);
    p.setColor(QPalette::ToolTipText, light);
    p.setColor(QPalette::Highlight, QColor(0x35, 0x84, 0xe4));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x8a, 0xb4, 0xf8));
    p.setColor(QPalette::PlaceholderText, QColor(0x99, 0x99, 0x99));
    // The setColor() calls above without a group write to all groups, Disabled included. This loop
    // therefore has to come after them, or the dimmed grey would be overwritten with the light
    // text colour.
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(0x9a, 0x9a, 0x9a));
    return p;
}

// The colour a widget's text is drawn on: the nearest fill of its own or of a
// widget under it, or else its window's.
QColor fillUnder(const QWidget* widget)
{
    // The walk starts at the widget itself, so a label that fills its own background is judged on
    // that fill and not on its parent's. A top-level widget ends the walk whether or not it fills
    // itself.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (const auto* rectangle = qobject_cast<const TRectangle*>(w))
            return rectangle->fill();
        if (w->autoFillBackground() || w->isWindow())
            return w->palette().color(w->backgroundRole());
    }
    return widget->palette().color(QPalette::Window);
}

// Returns an empty string for kinds other than labels and buttons, which textsShown() treats as
// nothing to check. The text is raw, so it may hold markup or a mnemonic ampersand.
QString textOf(const QWidget* widget)
{
    if (const auto* label = qobject_cast<const QLabel*>(widget))
        return label->text();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
        return button->text();
    return QString();
}

// The labels, check boxes and radio buttons that show a text, as the user
// sees them; push and tool buttons draw their own bevels from the palette.
QList<QWidget*> textsShown(const QWidget* window)
{
    QList<QWidget*> found;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const bool kind = qobject_cast<QLabel*>(w) || qobject_cast<QCheckBox*>(w) ||
                          qobject_cast<QRadioButton*>(w);
        // isVisibleTo() asks whether the widget would show once the window does, so the result
        // doesn't hinge on the window really being on screen. The window() test drops widgets of
        // separate top-level windows that are merely children of this one.
        if (kind && w->isVisibleTo(window) && !textOf(w).isEmpty() && w->window() == window)
            found << w;
    }
    return found;
}

using WindowMaker = std::function<QWidget*(WindowTest&)>;

// Each window as a user first meets it, and with the state that shows the
// rest of its colours: the fixed periods disabled, the filter on.
WindowMaker windowNamed(const QString& name)
{
    // The makers return a window the caller must own. Nothing is built until the returned function
    // is called with an environment.
    if (name == QLatin1String("main"))
        return [](WindowTest&) -> QWidget* {
            auto* form = new TMainForm;
            form->show();
            form->findChild<QRadioButton*>(QStringLiteral("CustomRB"))->setChecked(true);
            return form;
        };
    if (name == QLatin1String("saved searches"))
        return [](WindowTest& env) -> QWidget* {
            auto* form = new TDataForm(&env.host);
            // The wait keeps the event loop running for up to 60 seconds while the form is busy. A
            // timeout ends the whole test program through qFatal(), not just the current row.
            if (!QTest::qWaitFor([form] { return !form->busy(); }, 60000))
                qFatal("the saved searches were never read");
            form->show();
            form->findChild<QPushButton*>(QStringLiteral("SearchBtn"))->click();
            // The contrast test needs at least one row left in the grid after this filter, as it
            // reads its cell colours from row 0.
            form->findChild<QLineEdit*>(QStringLiteral("SearchEdit"))->setText(QStringLiteral("a"));
            return form;
        };
    if (name == QLatin1String("about"))
        return [](WindowTest& env) -> QWidget* {
            auto* form = new TAboutForm(&env.host);
            form->show();
            return form;
        };
    if (name == QLatin1String("version"))
        return [](WindowTest& env) -> QWidget* {
            auto* form = new TVersionForm(&env.host);
            form->show();
            return form;
        };
    if (name == QLatin1String("history"))
        return [](WindowTest&) -> QWidget* {
            auto* form = new THistoryForm;
            form->show();
            return form;
        };
    if (name == QLatin1String("options"))
        return [](WindowTest&) -> QWidget* {
            auto* form = new TOptionsForm;
            form->show();
            return form;
        };
    // A name not matched above ends up here, so "filters" needs no branch of its own, and a
    // misspelt name builds this form instead of failing.
    return [](WindowTest&) -> QWidget* {
        auto* form = new TFiltersForm;
        form->show();
        return form;
    };
}

// Drives the accessible name test. The contrast and clipping tests list their own smaller sets, so
// a window added here isn't covered by those.
const QStringList kWindows{"main",    "saved searches", "about",  "version",
                           "history", "options",        "filters"};

} // namespace

class TestWindowLook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void textStandsOutOnItsFill_data();
    void textStandsOutOnItsFill();
    void nothingClipped_data();
    void nothingClipped();
    void everyFocusableControlNamed_data();
    void everyFocusableControlNamed();
    void rolesAndHeaders();

private:
    // The returned pointer is owned by m_window and stays valid only until the next make() or
    // cleanup().
    QWidget* make(const QString& window);

    // The name of the style in use before a test changed it, for cleanup() to restore.
    QString m_style;
    // Declared before m_window because members are destroyed in reverse order: the window must go
    // while the host it may be parented to still exists.
    std::unique_ptr<WindowTest> m_env;
    std::unique_ptr<QWidget> m_window;
};

void TestWindowLook::initTestCase()
{
    m_style = QApplication::style()->name();
}

// Qt Test calls this after each data row, also when a check failed or the row was skipped, so the
// tests can return early without tidying up.
void TestWindowLook::cleanup()
{
    // If the environment went first, its host would delete a child window that m_window still
    // owns, and the reset would then delete it a second time.
    m_window.reset();
    m_env.reset();
    QApplication::setPalette(QApplication::style()->standardPalette());
    QApplication::setStyle(m_style);
}

QWidget* TestWindowLook::make(const QString& window)
{
    // Some windows are children of the environment's host window.
    m_window.reset();
    m_env = std::make_unique<WindowTest>();
    m_window.reset(windowNamed(window)(*m_env));
    // A window that isn't exposed only gives a warning, and the checks still run on it.
    if (!QTest::qWaitForWindowExposed(m_window.get()))
        qWarning("the %s window was never shown", qPrintable(window));
    return m_window.get();
}

void TestWindowLook::textStandsOutOnItsFill_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<bool>("dark");
    // Four windows with two palettes give eight rows, named like "main, dark".
    for (const QString& window : QStringList{"main", "saved searches", "about", "version"}) {
        QTest::newRow(qPrintable(window + u", light")) << window << false;
        QTest::newRow(qPrintable(window + u", dark")) << window << true;
    }
}

void TestWindowLook::textStandsOutOnItsFill()
{
    QFETCH(QString, window);
    QFETCH(bool, dark);
    // The style comes first because standardPalette() is asked of the style in use, and both come
    // before make() so that the window is created with them.
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
    const QWidget* form = make(window);
    const QList<QWidget*> texts = textsShown(form);
    // With no texts found the loop below would pass without checking a thing.
    QVERIFY(!texts.isEmpty());
    for (const QWidget* w : texts) {
        const QColor fill = fillUnder(w);
        // The group is named outright, so the colour doesn't change with whether the window
        // happens to have the focus. Disabled widgets are held to the same contrast limit as
        // enabled ones.
        const QPalette::ColorGroup group = w->isEnabled() ? QPalette::Active : QPalette::Disabled;
        const QColor text = w->palette().color(group, w->foregroundRole());
        const double ratio = contrastRatio(text, fill);
        QVERIFY2(ratio >= kReadableContrast,
                 qPrintable(QStringLiteral("%1 \"%2\": %3 on %4 is %5:1")
                                .arg(w->objectName(), textOf(w), text.name(), fill.name())
                                .arg(ratio, 0, 'f', 2)));
        const auto* label = qobject_cast<const QLabel*>(w);
        // Links in rich text are drawn in the palette's Link colour, not in the label's foreground
        // colour, so they need a check of their own.
        if (label && label->text().contains(QLatin1String("<a "))) {
            const QColor link = w->palette().color(group, QPalette::Link);
            QVERIFY2(
                contrastRatio(link, fill) >= kReadableContrast,
                qPrintable(w->objectName() + u": link " + link.name() + u" on " + fill.name()));
        }
    }
    // The filter's green cells and header, drawn by the table, not by a widget.
    if (const auto* grid = form->findChild<TGridView*>(QStringLiteral("DataGrid"))) {
        const QAbstractItemModel* model = grid->model();
        QVERIFY(model->rowCount() > 0);
        for (int col = 0; col < model->columnCount(); ++col) {
            // The first row stands for the rest: each column is checked once there, then its
            // header.
            const QModelIndex cell = model->index(0, col);
            const QVariant fill = model->data(cell, Qt::BackgroundRole);
            // Without a fill the conversion to QColor would give an invalid colour, and the ratio
            // below would mean nothing.
            QVERIFY2(fill.isValid(), "the filter marks its columns");
            QVERIFY(contrastRatio(model->data(cell, Qt::ForegroundRole).value<QColor>(),
                                  fill.value<QColor>()) >= kReadableContrast);
            QVERIFY(
                contrastRatio(
                    model->headerData(col, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
                    model->headerData(col, Qt::Horizontal, Qt::BackgroundRole).value<QColor>()) >=
                kReadableContrast);
        }
    }
}

void TestWindowLook::nothingClipped_data()
{
    QTest::addColumn<QString>("style");
    QTest::addColumn<QString>("window");
    for (const QString& style : QStringList{"Fusion", "Windows", "Adwaita", "Adwaita-Dark"}) {
        for (const QString& window : QStringList{"main", "saved searches"})
            QTest::newRow(qPrintable(style + u", " + window)) << style << window;
    }
}

void TestWindowLook::nothingClipped()
{
    QFETCH(QString, style);
    QFETCH(QString, window);
    // This has to come before setStyle(), which leaves the current style in place when it doesn't
    // know the name; the row would then pass or fail for the wrong style.
    if (!QStyleFactory::keys().contains(style, Qt::CaseInsensitive))
        QSKIP("the style is not installed (Debian: adwaita-qt6)");
    QApplication::setStyle(style);
    QWidget* form = make(window);
    for (QWidget* w : textsShown(form)) {
        const auto* label = qobject_cast<QLabel*>(w);
        // A wrapping label can break its text over lines, so the width of its size hint isn't a
        // width it must have.
        if (label && label->wordWrap())
            continue;
        // Up to the next control of the row, where the style draws the
        // caption past the widget's own box.
        int room = w->width();
        // A sibling limits the room if it starts further right and its vertical middle lies within
        // this widget's height. For a widget at x 13, y 14, 81 wide and 19 high, a sibling at x 80
        // with its middle at 22 cuts the room from 81 to 67. One with its middle at 40 is on
        // another row and is ignored.
        for (const QWidget* other :
             w->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            const int middle = other->geometry().center().y();
            if (other != w && other->isVisibleTo(form) && other->x() > w->x() && middle >= w->y() &&
                middle <= w->geometry().bottom())
                room = qMin(room, other->x() - w->x());
        }
        QVERIFY2(w->sizeHint().width() <= room,
                 qPrintable(QStringLiteral("%1 \"%2\" needs %3, has %4")
                                .arg(w->objectName(), textOf(w))
                                .arg(w->sizeHint().width())
                                .arg(room)));
    }
    for (const QDateEdit* edit : form->findChildren<QDateEdit*>()) {
        // The field the date is typed in, as the shown box has laid it out.
        const auto* field = edit->findChild<QLineEdit*>();
        const QFontMetrics metrics(field->font());
        const int room = field->contentsRect().width() - 4 - field->textMargins().left() -
                         field->textMargins().right();
        // Month names differ in width, so all twelve are tried, in the field's own locale and
        // format. Day 28 exists in each month and has two digits.
        for (int month = 1; month <= 12; ++month) {
            const QString text =
                edit->locale().toString(QDate(2019, month, 28), edit->displayFormat());
            QVERIFY2(metrics.horizontalAdvance(text) <= room,
                     qPrintable(QStringLiteral("%1 shows \"%2\" in %3 pixels")
                                    .arg(edit->objectName(), text)
                                    .arg(room)));
        }
    }
    // textsShown() leaves push buttons out, so their captions are measured here. A caption 60
    // pixels wide needs a button of at least 68.
    for (const QPushButton* button : form->findChildren<QPushButton*>()) {
        if (!button->isVisibleTo(form) || button->text().isEmpty())
            continue;
        const int text = button->fontMetrics().horizontalAdvance(button->text());
        QVERIFY2(text + 8 <= button->width(), qPrintable(button->objectName()));
    }
    // These sizes are compared under each style tested, so a layout that shifts with the style
    // fails here. A deliberate change to the form's layout has to be made here as well.
    if (window == QLatin1String("main")) {
        QCOMPARE(form->size(), QSize(319, 551));
        QCOMPARE(form->findChild<QRadioButton*>(QStringLiteral("AnytimeRB"))->geometry(),
                 QRect(13, 14, 81, 19));
        QCOMPARE(form->findChild<QDateEdit*>(QStringLiteral("StartDateEdit"))->geometry(),
                 QRect(35, 93, 95, 22));
    }
}

void TestWindowLook::everyFocusableControlNamed_data()
{
    QTest::addColumn<QString>("window");
    for (const QString& window : kWindows)
        QTest::newRow(qPrintable(window)) << window;
}

void TestWindowLook::everyFocusableControlNamed()
{
    QFETCH(QString, window);
    QWidget* form = make(window);
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(form);
    QVERIFY(root);
    // Offenders are collected rather than failed one by one, so a single run lists them all.
    QStringList unnamed;
    int named = 0;
    // The lambda calls itself, which is why it is held in a std::function with a written-out type
    // and captured by reference.
    const std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* iface) {
        // Cells are the table's content, named by what they hold.
        for (int i = 0; i < iface->childCount(); ++i) {
            QAccessibleInterface* child = iface->child(i);
            // Skipping a child that isn't backed by a widget also skips whatever lies below it.
            if (!child || !child->object() || !child->object()->isWidgetType())
                continue;
            const QAccessible::State state = child->state();
            if (state.focusable && !state.invisible) {
                // A name made only of spaces counts as missing.
                if (child->text(QAccessible::Name).trimmed().isEmpty())
                    unnamed << child->object()->objectName() + u" (" +
                                   QLatin1String(child->object()->metaObject()->className()) + u')';
                else
                    ++named;
            }
            // The table itself has been checked for a name by now; only the descent into it is
            // left out.
            if (child->role() != QAccessible::Table)
                walk(child);
        }
    };
    walk(root);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));
    // Guards against passing because the walk met no focusable control at all.
    QVERIFY(named > 0);
}

void TestWindowLook::rolesAndHeaders()
{
    QWidget* form = make(QStringLiteral("saved searches"));
    // The form is captured by reference, so once it is reassigned below, the same lambda looks in
    // the new window. A copy would still point at the destroyed one.
    const auto iface = [&form](const char* name) {
        return QAccessible::queryAccessibleInterface(
            form->findChild<QWidget*>(QLatin1String(name)));
    };
    QCOMPARE(iface("DataColsCCBX")->role(), QAccessible::ComboBox);
    QCOMPARE(iface("DataColsCCBX")->text(QAccessible::Name), QStringLiteral("Columns:"));
    // The value read out must be the text the picker shows, so it is compared with the widget and
    // not with a fixed string.
    QCOMPARE(iface("DataColsCCBX")->text(QAccessible::Value),
             form->findChild<TCheckGroupPicker*>(QStringLiteral("DataColsCCBX"))->displayText());
    QCOMPARE(iface("WordEdit")->role(), QAccessible::EditableText);
    QCOMPARE(iface("WordEdit")->text(QAccessible::Name), QStringLiteral("Search phrase:"));
    QAccessibleInterface* grid = iface("DataGrid");
    QCOMPARE(grid->role(), QAccessible::Table);
    QAccessibleTableInterface* table = grid->tableInterface();
    QVERIFY(table);
    QCOMPARE(table->columnDescription(0), QStringLiteral("Group"));
    QCOMPARE(table->columnDescription(1), QStringLiteral("Saved Searches"));

    // This destroys the saved searches window, so the grid and table pointers taken above must not
    // be used from here on.
    make(QStringLiteral("main"));
    form = m_window.get();
    QCOMPARE(iface("WordsBtn1")->role(), QAccessible::Button);
    QCOMPARE(iface("WordsBtn1")->text(QAccessible::Name), QStringLiteral("Saved searches"));
    QCOMPARE(iface("HelpBtn")->text(QAccessible::Name), QStringLiteral("Help videos & support"));
    QCOMPARE(iface("AnytimeRB")->role(), QAccessible::RadioButton);
    QCOMPARE(iface("SelectAllCB")->role(), QAccessible::CheckBox);
    QCOMPARE(iface("Search1Edit")->text(QAccessible::Name), QStringLiteral("Search phrase:"));

    make(QStringLiteral("history"));
    form = m_window.get();
    QAccessibleTableInterface* history = iface("HistoryView")->tableInterface();
    QVERIFY(history);
    for (int col = 0; col < history->columnCount(); ++col)
        QVERIFY(!history->columnDescription(col).isEmpty());
}

// The Q_OBJECT class is defined in a source file, not a header, so its generated moc code has to
// be included after it.
QTEST_MAIN(TestWindowLook)
#include "tst_windowlook.moc"
