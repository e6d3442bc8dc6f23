/*
 * Checks the line's text in the background and draws waves under the misspelled words. A change of
 * text first carries the old marks over, then queues startCheck; the finished check arrives in
 * takeCheck, which uses the result only if the text is still the one checked, then calls
 * startCheck again. m_checkDue and m_running allow one check at a time and fold the changes made
 * meanwhile into a single further one.
 */
#include "widgets/spelledit.h"

#include "common/fileerror.h"
#include "common/messages.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLayout>
#include <QTimer>

#include <cmath>

namespace {

// QLineEdit's cursorRect() starts this far left of the caret, in every Qt
// release so far; the caret is what places the text once it has scrolled.
constexpr int kCaretInset = 5;

constexpr qreal kWaveLength = 4;
constexpr qreal kWaveHeight = 2;

} // namespace

TSpellEdit::TSpellEdit(QWidget* parent) : QLineEdit(parent)
{
    m_shownText = text();
    connect(this, &QLineEdit::textChanged, this, &TSpellEdit::textChangedFrom);
    connect(&m_watcher, &QFutureWatcherBase::finished, this, &TSpellEdit::takeCheck);
}

void TSpellEdit::setSpellChecker(std::shared_ptr<SpellChecker> checker)
{
    m_checker = std::move(checker);
    m_marks.clear();
    update();
    m_checkDue = m_checker && !text().isEmpty();
    // Does nothing while an earlier check is running; m_checkDue then makes takeCheck start the
    // new one.
    startCheck();
}

bool TSpellEdit::spellCheckPending() const
{
    return m_checker && (m_checkDue || m_running);
}

void TSpellEdit::textChangedFrom(const QString& now)
{
    // Until the new text has been checked, the marks on words the change did
    // not touch stay, moved with their words, so the waves do not flicker as
    // the user types.
    const QString& old = m_shownText;
    // The change is taken as one stretch between the common start and the common end. From "teh
    // cat zat" to "teh big cat zat", prefix is 4, suffix 7, changeEnd 4 and shift 4: a mark on
    // "teh" stays, one on "zat" moves from 8 to 12.
    qsizetype prefix = 0;
    while (prefix < old.size() && prefix < now.size() && old[prefix] == now[prefix])
        ++prefix;
    // Kept clear of the prefix so that no letter counts twice: from "aa" to "aaa", prefix is 2 and
    // suffix 0.
    qsizetype suffix = 0;
    while (suffix < old.size() - prefix && suffix < now.size() - prefix &&
           old[old.size() - 1 - suffix] == now[now.size() - 1 - suffix])
        ++suffix;
    const qsizetype changeEnd = old.size() - suffix;
    const qsizetype shift = now.size() - old.size();
    QList<Misspelling> kept;
    for (Misspelling mark : std::as_const(m_marks)) {
        // Strict on both sides, so a mark that touches the change is dropped: a letter typed right
        // against a word makes it another word.
        if (mark.span.start + mark.span.length < prefix) {
            kept.append(mark);
        } else if (mark.span.start > changeEnd) {
            mark.span.start += shift;
            kept.append(mark);
        }
    }
    if (kept.size() != m_marks.size() || shift != 0)
        update();
    m_marks = kept;
    m_shownText = now;

    if (!m_checker)
        return;
    m_checkDue = true;
    // Later, so that a burst of changes (a paste, a held key) is checked once.
    QTimer::singleShot(0, this, &TSpellEdit::startCheck);
}

void TSpellEdit::startCheck()
{
    if (!m_checker || !m_checkDue || m_running)
        return;
    m_checkDue = false;
    m_running = true;
    m_checking = text();
    m_watcher.setFuture(m_checker->checkInBackground(m_checking));
}

void TSpellEdit::takeCheck()
{
    // Cleared first, because startCheck below returns at once while this is set.
    m_running = false;
    const QFuture<QList<Misspelling>> done = m_watcher.future();
    // A cancelled future may hold no result to read. When the result is not used, the carried-over
    // marks stay.
    if (m_checker && done.resultCount() > 0 && m_checking == text()) {
        m_marks = done.result();
        update();
    }
    startCheck();
}

qreal TSpellEdit::xOf(qsizetype position) const
{
    QTextLayout layout(displayText(), font());
    layout.beginLayout();
    const QTextLine line = layout.createLine();
    layout.endLayout();
    // Only the distance from the caret is measured in the fresh layout, so scrolling and alignment
    // need no handling. With cursorRect() at 45 the caret is at 50; if the layout has the caret at
    // 80 and position at 30, the answer is 0.
    const qreal caret = cursorRect().left() + kCaretInset;
    return caret + line.cursorToX(int(position)) - line.cursorToX(cursorPosition());
}

QRect TSpellEdit::markRect(const Misspelling& mark) const
{
    const qreal left = xOf(mark.span.start);
    const qreal right = xOf(mark.span.start + mark.span.length);
    const int baseline = cursorRect().top() + fontMetrics().ascent();
    // In right-to-left text a word ends to the left of its start, hence the minimum and the
    // absolute width.
    return QRectF(QPointF(std::min(left, right), baseline + 1),
                  QSizeF(std::abs(right - left), kWaveHeight + 1))
        .toAlignedRect();
}

void TSpellEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    if (m_marks.isEmpty())
        return;

    QStyleOptionFrame option;
    initStyleOption(&option);
    const QRect textArea = style()
                               ->subElementRect(QStyle::SE_LineEditContents, &option, this)
                               .marginsRemoved(textMargins());
    QPainter painter(this);
    // Keeps the wave of a word scrolled partly out of sight off the frame and margins.
    painter.setClipRect(textArea);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::red, 1));
    for (const Misspelling& mark : std::as_const(m_marks)) {
        const QRectF place = markRect(mark);
        if (!place.intersects(textArea))
            continue;
        QPainterPath wave(QPointF(place.left(), place.bottom()));
        bool up = true;
        // Each stroke covers half a wave and the last is cut at the word's edge: a width of 5
        // gives strokes of 2, 2 and 1.
        for (qreal x = place.left(); x < place.right(); up = !up) {
            x = std::min(x + kWaveLength / 2, place.right());
            wave.lineTo(x, up ? place.top() : place.bottom());
        }
        painter.drawPath(wave);
    }
}

const Misspelling* TSpellEdit::markAt(QPoint pos) const
{
    for (const Misspelling& mark : m_marks) {
        // Only x is compared, so a click on the word itself counts, not just one on its wave. The
        // pointer returned is valid until m_marks changes.
        const QRect place = markRect(mark);
        if (pos.x() >= place.left() && pos.x() <= place.right())
            return &mark;
    }
    return nullptr;
}

QMenu* TSpellEdit::createSpellMenu(QPoint pos)
{
    QMenu* menu = createStandardContextMenu();
    const Misspelling* found = markAt(pos);
    if (!found || isReadOnly())
        return menu;

    // Copied, because found points into m_marks, which a finished check can replace while the menu
    // is open.
    const Misspelling mark = *found;
    QList<QAction*> lead;
    for (const QString& suggestion : mark.suggestions) {
        auto* use = new QAction(suggestion, menu);
        connect(use, &QAction::triggered, this,
                [this, mark, suggestion] { replaceWord(mark, suggestion); });
        lead.append(use);
    }
    if (lead.isEmpty()) {
        auto* none = new QAction(tr("(No suggestions)"), menu);
        none->setEnabled(false);
        lead.append(none);
    }
    auto* add = new QAction(tr("Add to dictionary"), menu);
    add->setObjectName(QStringLiteral("addToDictionary"));
    connect(add, &QAction::triggered, this, [this, word = mark.word] { addToDictionary(word); });
    lead.append(add);

    // Null for an empty menu, in which case the insert calls append.
    QAction* first = menu->actions().value(0);
    menu->insertActions(first, lead);
    menu->insertSeparator(first);
    return menu;
}

void TSpellEdit::contextMenuEvent(QContextMenuEvent* event)
{
    if (!m_checker) {
        QLineEdit::contextMenuEvent(event);
        return;
    }
    QMenu* menu = createSpellMenu(event->pos());
    // popup() returns at once, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TSpellEdit::replaceWord(const Misspelling& mark, const QString& replacement)
{
    // The text may have changed while the menu was open.
    if (text().mid(mark.span.start, mark.span.length) != mark.word)
        return;
    // Through the selection, so that one undo brings the word back.
    setSelection(int(mark.span.start), int(mark.span.length));
    // Replaces the selected word and, through textChanged, queues the next check.
    insert(replacement);
}

void TSpellEdit::addToDictionary(const QString& word)
{
    try {
        m_checker->addWord(word);
    } catch (const FileError& error) {
        ShowErrorMessage(error.message());
        return;
    }
    // Takes the waves off every occurrence at once, without waiting for the check.
    m_marks.removeIf([&word](const Misspelling& mark) { return mark.word == word; });
    update();
    // Other spellings of the word ("Torvane" for "torvane") are now correct too.
    m_checkDue = true;
    startCheck();
}
