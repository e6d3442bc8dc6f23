/*
 * Each class here installs itself as the program's message boxes, opener, clipboard or clock when
 * constructed and installs nullptr when destroyed, so it must outlive the code that uses it. Two
 * of one kind should not overlap: the first to go would uninstall the other.
 */
#pragma once

#include "common/clipboard.h"
#include "common/clock.h"
#include "common/messages.h"
#include "common/shellopen.h"

#include <QList>
#include <QStringList>

#include <utility>

// Stand-ins for the platform seams: they record what the program showed,
// opened and copied, and answer questions from a script.

struct RecordedMessage
{
    MessageKind kind;
    QString text;
    // show() leaves this at Yes, so it means something only for a Confirmation.
    DefaultAnswer defaultAnswer = DefaultAnswer::Yes; // of a question
};

class RecordingMessages final : public MessageBoxes
{
public:
    RecordingMessages() { installMessageBoxes(this); }
    ~RecordingMessages() override { installMessageBoxes(nullptr); }

    void show(MessageKind kind, const QString& text) override { shown.append({kind, text}); }
    bool confirm(const QString& text, DefaultAnswer defaultAnswer) override
    {
        // Recorded before the answer is taken, so unanswered questions are listed too.
        shown.append({MessageKind::Confirmation, text, defaultAnswer});
        return answers.isEmpty() ? false : answers.takeFirst();
    }

    QStringList texts() const
    {
        QStringList out;
        for (const auto& m : shown)
            out << m.text;
        return out;
    }

    QList<RecordedMessage> shown;
    QList<bool> answers; // the replies of the next questions, in order; No when empty
};

class RecordingOpener final : public Opener
{
public:
    RecordingOpener() { installOpener(this); }
    ~RecordingOpener() override { installOpener(nullptr); }
    void open(const QString& target) override { opened << target; }
    QStringList opened;
};

class RecordingClipboard final : public Clipboard
{
public:
    RecordingClipboard() { installClipboard(this); }
    ~RecordingClipboard() override { installClipboard(nullptr); }
    void setText(const QString& text) override
    {
        // The parameter hides the field of the same name, hence this->.
        this->text = text;
        // Counts every call, also one that sets the same text again.
        ++writes;
    }
    QString readText() const override { return text; }
    QString text;
    int writes = 0;
};

class FixedClock final : public Clock
{
public:
    explicit FixedClock(QDateTime at) : at(std::move(at)) { installClock(this); }
    ~FixedClock() override { installClock(nullptr); }
    QDateTime now() const override { return at; }
    // A test can assign a new time while the clock is installed.
    QDateTime at;
};
