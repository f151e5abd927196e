#pragma once

// User-perceived characters (extended grapheme clusters) of a text, as ICU's character break
// rules find them. Every cut of visible text by characters goes through these, so that no flag,
// emoji sequence, skin tone, combining mark or Hangul syllable is split.

#include <QList>
#include <QStringView>

namespace stelvane {

// The boundaries of the text's characters in UTF-16 code units: 0 first, the text's length
// last, one more entry than there are characters ({0} for an empty text).
QList<qsizetype> graphemeBoundaries(QStringView text);

// How many characters the text has.
qsizetype graphemeCount(QStringView text);

} // namespace stelvane
