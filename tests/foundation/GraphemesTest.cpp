/*
 * Checks where text may be split without cutting a user-visible character, and that the character
 * count agrees with those positions.
 */
#include "app/foundation/Graphemes.h"

#include <gtest/gtest.h>

#include <QList>
#include <QString>

using namespace stelvane;

TEST(Graphemes, BoundariesKeepEveryClusterWhole)
{
    struct Row {
        const char* name;
        QString text;
        QList<qsizetype> boundaries;
    };
    // Positions count UTF-16 units and include both ends. In the joiner row, two surrogate pairs
    // and the joiner take 2 + 1 + 2 = 5 units, so the boundaries are 0, 5 and, after the "x", 6.
    const Row rows[] = {
        {"empty", QString(), {0}},
        {"plain", QStringLiteral("ab"), {0, 1, 2}},
        // A grinning face then two regional indicators: the flag is one character.
        {"flag after emoji", QString::fromUtf8("\U0001F600\U0001F1E9\U0001F1EA"), {0, 2, 6}},
        // Three regional indicators: a flag and a lone indicator.
        {"odd run of indicators", QString::fromUtf8("\U0001F1E9\U0001F1EA\U0001F1EB"), {0, 4, 6}},
        {"zero-width-joiner sequence", QString::fromUtf8("\U0001F469\u200D\U0001F4BBx"), {0, 5, 6}},
        {"skin tone", QString::fromUtf8("\U0001F44D\U0001F3FDx"), {0, 4, 5}},
        {"combining marks", QString::fromUtf8("e\u0301\u0323o"), {0, 3, 4}},
        {"conjoining Hangul jamo", QString::fromUtf8("\u1100\u1161\u11A8\uAC00\u11A8"), {0, 3, 5}},
        {"carriage return and line feed", QStringLiteral("a\r\nb"), {0, 1, 3, 4}},
        {"lone surrogate", QString(QChar(0xD83D)) + u'a', {0, 1, 2}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(graphemeBoundaries(row.text), row.boundaries);
        // One character lies between two neighbouring boundaries; empty text has the single
        // boundary 0 and so counts 0.
        EXPECT_EQ(graphemeCount(row.text), row.boundaries.size() - 1);
    }
}
