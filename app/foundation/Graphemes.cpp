#include "app/foundation/Graphemes.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>

namespace stelvane {

namespace {

// A break iterator is costly to make and not safe to share, so each thread keeps its own.
icu::BreakIterator* characterIterator()
{
    thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::BreakIterator> made(
            icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
        return U_SUCCESS(status) ? std::move(made) : nullptr;
    }();
    return iterator.get();
}

} // namespace

QList<qsizetype> graphemeBoundaries(QStringView text)
{
    QList<qsizetype> boundaries{0};
    if (text.isEmpty()) {
        return boundaries;
    }
    icu::BreakIterator* iterator = characterIterator();
    if (iterator == nullptr) {
        // Without ICU's rules (its data missing) each code point stands alone.
        for (qsizetype at = 1; at <= text.size(); ++at) {
            if (at == text.size() || !text[at].isLowSurrogate() || !text[at - 1].isHighSurrogate()) {
                boundaries.append(at);
            }
        }
        return boundaries;
    }
    // A read-only alias: the iterator reads the caller's text and keeps no copy of it.
    const icu::UnicodeString alias(
        false, reinterpret_cast<const char16_t*>(text.data()), static_cast<int32_t>(text.size()));
    iterator->setText(alias);
    for (int32_t at = iterator->next(); at != icu::BreakIterator::DONE; at = iterator->next()) {
        boundaries.append(at);
    }
    // Leave the iterator holding nothing that points at the caller's text.
    static const icu::UnicodeString nothing;
    iterator->setText(nothing);
    return boundaries;
}

qsizetype graphemeCount(QStringView text)
{
    return graphemeBoundaries(text).size() - 1;
}

} // namespace stelvane
