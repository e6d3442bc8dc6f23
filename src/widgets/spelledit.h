#pragma once

#include "common/spellchecker.h"

#include <QFutureWatcher>
#include <QLineEdit>

#include <memory>

class QMenu;

// A line edit that underlines misspelled words with a red wave and offers
// corrections in its context menu. The words are checked on the checker's own
// thread after each change, so typing never waits for the dictionary. Without
// a checker it is a plain QLineEdit.
class TSpellEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TSpellEdit(QWidget* parent = nullptr);

    // nullptr turns spell checking off.
    void setSpellChecker(std::shared_ptr<SpellChecker> checker);

    // The words marked now; each still stands where it was found.
    const QList<Misspelling>& misspellings() const { return m_marks; }

    // True while the present text has not yet been checked.
    bool spellCheckPending() const;

    // Where the wave under a marked word is drawn, in the edit's coordinates;
    // outside the field when the word has scrolled out of sight.
    QRect markRect(const Misspelling& mark) const;

    // The context menu for a click at pos: the usual one, led by the word's
    // suggestions and "Add to dictionary" when pos is on a marked word. The
    // caller owns it.
    QMenu* createSpellMenu(QPoint pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void textChangedFrom(const QString& text);
    void startCheck();
    void takeCheck();
    void replaceWord(const Misspelling& mark, const QString& replacement);
    void addToDictionary(const QString& word);
    const Misspelling* markAt(QPoint pos) const;
    // The x of the caret before position in text, in the edit's coordinates.
    qreal xOf(qsizetype position) const;

    std::shared_ptr<SpellChecker> m_checker;
    QFutureWatcher<QList<Misspelling>> m_watcher;
    QString m_checking;      // the text the running check looks at
    QString m_shownText;     // the text m_marks belong to
    bool m_checkDue = false; // the text has changed since the last check began
    bool m_running = false;  // a check is on its way
    QList<Misspelling> m_marks;
};
