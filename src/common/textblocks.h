#pragma once

#include <QString>
#include <QStringView>

// Makes many texts side by side in large shared blocks instead of one
// allocation each: a million phrases read from a file cost a few hundred
// allocations, and lie in memory in the order they were read. Each text is an
// ordinary QString that counts as one user of its block, so a block lives
// while any text in it (or any copy of one) does; like every QString, a text
// copies itself before it changes while shared. Texts end in a null unit, as
// Qt's own do.
//
// One thread makes texts with one TextBlocks; the texts may then go anywhere.
class TextBlocks
{
public:
    TextBlocks() = default;
    TextBlocks(const TextBlocks&) = delete;
    TextBlocks& operator=(const TextBlocks&) = delete;
    TextBlocks(TextBlocks&&) noexcept = default;
    TextBlocks& operator=(TextBlocks&&) noexcept = default;

    QString make(QStringView text);
    // The texts to come take about units in all (their nulls included): the
    // first block is made for them, up to the largest size, so that a long
    // run of texts skips the small blocks' steps, each of them fresh memory.
    void expect(qsizetype units) { m_expected = units; }

private:
    void startBlock(qsizetype units);

    QString::DataPointer m_block; // the block being filled, held as one more user
    qsizetype m_used = 0;         // units of it taken
    qsizetype m_lastUnits = 0;    // the size the last block was given, if it had no longer text
    qsizetype m_expected = 0;     // units the texts to come take, if told
};
