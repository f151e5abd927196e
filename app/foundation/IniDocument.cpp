/*
 * Turns INI text into a map of typed values and back. When reading, read cuts the text into
 * logical lines and keeps the current section as a key prefix, unescapedKey and unescapedValue
 * resolve the escapes on either side of the "=", and valueOf sorts the result by its "@" tag.
 * Writing goes the other way through escapedKey, encodedValue and quoted. Change the two
 * directions together: the numeric escapes written here rely on how many digits the reader takes.
 */
#include "app/foundation/IniDocument.h"

#include <QLocale>
#include <QStringDecoder>

#include <algorithm>
#include <iterator>
#include <optional>

namespace stelvane {

namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool isLineBreak(char c)
{
    return c == '\n' || c == '\r';
}

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9') {
        return c - u'0';
    }
    if (c >= u'a' && c <= u'f') {
        return c - u'a' + 10;
    }
    if (c >= u'A' && c <= u'F') {
        return c - u'A' + 10;
    }
    return -1;
}

int octalValue(char c)
{
    return c >= '0' && c <= '7' ? c - '0' : -1;
}

// UTF-8 as it stands: QString::fromUtf8 drops a U+FEFF at the start of its input, which may be
// the start of a value.
QString fromUtf8KeepingMarks(QByteArrayView bytes)
{
    QStringDecoder decoder(
        QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    return decoder(bytes);
}

// A key or section name: "\" stands for "/", "%XX" and "%UXXXX" for a character.
QString unescapedKey(QByteArrayView text)
{
    const QString decoded = fromUtf8KeepingMarks(text);
    QString key;
    key.reserve(decoded.size());
    for (qsizetype i = 0; i < decoded.size();) {
        const QChar c = decoded.at(i);
        if (c == u'\\') {
            key += u'/';
            ++i;
            continue;
        }
        if (c != u'%' || i + 1 == decoded.size()) {
            key += c;
            ++i;
            continue;
        }
        // The digit count is fixed by the form: "%41" gives "A", while "%U20AC" takes four digits
        // and gives the euro sign.
        const bool wide = decoded.at(i + 1) == u'U';
        const qsizetype first = i + (wide ? 2 : 1);
        const qsizetype digits = wide ? 4 : 2;
        std::optional<char16_t> code = first + digits <= decoded.size() ? std::optional<char16_t>(0) : std::nullopt;
        for (qsizetype d = first; code && d < first + digits; ++d) {
            const int value = hexValue(decoded.at(d).unicode());
            code = value < 0 ? std::nullopt : std::optional<char16_t>(static_cast<char16_t>(*code * 16 + value));
        }
        // A broken or cut-off escape keeps its "%" as text and the scan resumes right after it, so
        // "%4z" comes out unchanged.
        if (!code) {
            key += u'%';
            ++i;
            continue;
        }
        key += QChar(*code);
        i = first + digits;
    }
    return key;
}

// A value's text, or its items when unquoted commas make it a list. Escapes as in C, "\x" and
// octal ones of any length; unquoted text loses its surrounding blanks.
struct Unescaped {
    QString text{};
    QStringList items{};
    bool isList = false;
};

// Makes one pass over the raw bytes. The item in progress collects in result.text and moves to
// items at each unquoted comma. `quoted` records that the item has had quotes at some point, and
// so keeps its trailing blanks; inQuotes tells whether the scan is inside them now.
Unescaped unescapedValue(QByteArrayView value)
{
    Unescaped result;
    QString& text = result.text;
    bool inQuotes = false;
    bool quoted = false;
    qsizetype i = 0;
    // The length of text that chopBlanks must leave alone. Escapes raise it, so when an escaped
    // tab is followed by two plain blanks, the blanks go and the tab stays.
    qsizetype chopLimit = 0;
    const auto skipBlanks = [&] {
        while (i < value.size() && isBlank(value[i])) {
            ++i;
        }
        chopLimit = text.size();
    };
    const auto chopBlanks = [&] {
        while (text.size() > chopLimit && (text.back() == u' ' || text.back() == u'\t')) {
            text.chop(1);
        }
    };
    // The number after "\x" or "\<octal digit>", as many digits as follow; wraps as a UTF-16 unit.
    const auto appendNumber = [&](char16_t start, int base, auto digitOf) {
        char16_t code = start;
        // The cast keeps the low 16 bits, so "\x12345" becomes U+2345. In octal, "\101" starts at
        // 1 and goes through 8 to 65, which is "A".
        for (int digit = 0; i < value.size() && (digit = digitOf(value[i])) >= 0; ++i) {
            code = static_cast<char16_t>(code * base + digit);
        }
        text += QChar(code);
        chopLimit = text.size();
    };
    skipBlanks();
    while (i < value.size()) {
        const char c = value[i];
        if (c == '\\') {
            if (++i == value.size()) {
                break;
            }
            const char escaped = value[i++];
            static constexpr struct {
                char name;
                char16_t character;
            } simple[] = {{'a', u'\a'}, {'b', u'\b'}, {'f', u'\f'}, {'n', u'\n'}, {'r', u'\r'}, {'t', u'\t'},
                {'v', u'\v'}, {'"', u'"'}, {'?', u'?'}, {'\'', u'\''}, {'\\', u'\\'}};
            const auto* known = std::find_if(
                std::begin(simple), std::end(simple), [escaped](const auto& entry) { return entry.name == escaped; });
            if (known != std::end(simple)) {
                text += QChar(known->character);
                chopLimit = text.size();
            } else if (escaped == 'x') {
                if (i < value.size() && hexValue(static_cast<unsigned char>(value[i])) >= 0) {
                    appendNumber(0, 16, [](char d) { return hexValue(static_cast<unsigned char>(d)); });
                } else {
                    chopLimit = text.size();
                }
            } else if (octalValue(escaped) >= 0) {
                appendNumber(static_cast<char16_t>(octalValue(escaped)), 8, octalValue);
            } else {
                // An escaped line break continues the line; any other escaped character is dropped.
                if (isLineBreak(escaped) && i < value.size() && isLineBreak(value[i]) && value[i] != escaped) {
                    ++i;
                }
                chopLimit = text.size();
            }
        } else if (c == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            if (!inQuotes) {
                // Blanks after a closing quote are dropped, so quoted pieces join up: "a" "b"
                // gives ab.
                skipBlanks();
            }
        } else if (c == ',' && !inQuotes) {
            if (!quoted) {
                chopBlanks();
            }
            result.isList = true;
            result.items.append(text);
            text.clear();
            quoted = false;
            ++i;
            skipBlanks();
        } else {
            // Starts one past i so that a comma inside quotes, which lands in this branch, is
            // consumed and the loop moves on. The stop characters are ASCII, so a run does not cut
            // through a UTF-8 sequence.
            qsizetype end = i + 1;
            while (end < value.size() && value[end] != '\\' && value[end] != '"' && value[end] != ',') {
                ++end;
            }
            text += fromUtf8KeepingMarks(value.sliced(i, end - i));
            i = end;
        }
    }
    if (!quoted) {
        chopBlanks();
    }
    // The last item has no comma after it. A value of "a," without the quotes therefore gives two
    // items, the second empty.
    if (result.isList) {
        result.items.append(text);
    }
    return result;
}

// The tagged forms QSettings gives types of its own; kept as text.
bool isOtherTag(const QString& text)
{
    if (!text.endsWith(u')')) {
        return false;
    }
    for (const char* tag : {"@Variant(", "@DateTime(", "@Rect(", "@Size(", "@Point(", "@Invalid("}) {
        if (text.startsWith(QLatin1StringView(tag))) {
            return true;
        }
    }
    return false;
}

// Lists are set apart before any tag is looked at, so their items keep a leading "@" as raw text,
// and encodedValue writes them back without doubling it. Text that only resembles a tag, such as
// "@ByteArray(" with no closing bracket, falls through as plain text.
QVariant valueOf(Unescaped value)
{
    if (value.isList) {
        return QVariant::fromValue(IniDocument::Other{.texts = std::move(value.items), .isList = true});
    }
    QString& text = value.text;
    if (!text.startsWith(u'@')) {
        return text;
    }
    if (text.startsWith(u"@ByteArray(") && text.endsWith(u')')) {
        return QStringView(text).sliced(11).chopped(1).toLatin1();
    }
    if (text.startsWith(u"@String(") && text.endsWith(u')')) {
        return QStringView(text).sliced(8).chopped(1).toString();
    }
    if (isOtherTag(text)) {
        return QVariant::fromValue(IniDocument::Other{.texts = {text}});
    }
    // Undoes the doubling in encodedValue: "@@ByteArray(x)" matches none of the tags above and
    // comes back as the text "@ByteArray(x)".
    if (text.startsWith(u"@@")) {
        return text.sliced(1);
    }
    return text;
}

// Characters that read would take for syntax, such as "=", ";" and "[", go out as "%" escapes. A
// backslash becomes "%5C", since a bare one stands for "/".
QByteArray escapedKey(const QString& key)
{
    QByteArray escaped;
    for (const QChar c : key) {
        const char16_t code = c.unicode();
        if (code == u'/') {
            escaped += '\\';
        } else if ((code >= u'a' && code <= u'z') || (code >= u'A' && code <= u'Z') || (code >= u'0' && code <= u'9')
            || code == u'_' || code == u'-' || code == u'.') {
            escaped += static_cast<char>(code);
        } else if (code <= 0xFF) {
            // Padded because unescapedKey takes exactly two digits here and four in the form
            // below: a tab must be "%09", not "%9".
            escaped += '%' + QByteArray::number(code, 16).toUpper().rightJustified(2, '0');
        } else {
            escaped += "%U" + QByteArray::number(code, 16).toUpper().rightJustified(4, '0');
        }
    }
    return escaped;
}

// Quoted, so that commas, semicolons and blanks stay in the value; anything but printable ASCII
// as "\x" and the unit's hex digits, and a hex digit right after such an escape escaped too, since
// the reader takes every hex digit that follows.
QByteArray quoted(QStringView text)
{
    QByteArray escaped = "\"";
    bool afterNumber = false;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        const bool printable = code >= 0x20 && code < 0x7F;
        // For "é1" the result is \xe9\x31, because a bare 1 would be read as part of the number,
        // giving 0xe91. In "ég" the g can stand as it is.
        if (printable && !(afterNumber && hexValue(code) >= 0)) {
            if (code == u'"' || code == u'\\') {
                escaped += '\\';
            }
            escaped += static_cast<char>(code);
            afterNumber = false;
        } else {
            // A line break goes out as "\xa" or "\xd" and so cannot split the entry. A character
            // beyond U+FFFF becomes two escapes, one for each surrogate, which the reader puts
            // side by side again.
            escaped += "\\x" + QByteArray::number(code, 16);
            afterNumber = true;
        }
    }
    return escaped + '"';
}

QByteArray encodedValue(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QByteArray:
        // fromLatin1 maps each byte to the UTF-16 unit of the same number, so zero bytes and bytes
        // that are not valid UTF-8 survive; valueOf reverses it with toLatin1.
        return quoted(QStringLiteral("@ByteArray(") + QString::fromLatin1(value.toByteArray()) + u')');
    case QMetaType::Bool:
        return value.toBool() ? "true" : "false";
    case QMetaType::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest).toLatin1();
    default:
        break;
    }
    if (value.typeId() == QMetaType::fromType<IniDocument::Other>().id()) {
        const auto other = value.value<IniDocument::Other>();
        QByteArray encoded;
        for (const QString& text : other.texts) {
            encoded += (encoded.isEmpty() ? "" : ", ") + quoted(text);
        }
        return encoded;
    }
    QString text = value.toString();
    if (text.startsWith(u'@')) {
        text.prepend(u'@');
    }
    return quoted(text);
}

} // namespace

IniDocument::Contents IniDocument::read(QByteArrayView text)
{
    Contents contents;
    QMap<QString, QVariant>& values = contents.values;
    QString section;
    // A byte order mark left in place would become part of the first line, and a "[General]" there
    // would no longer start with its bracket.
    qsizetype i = text.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (true) {
        while (i < text.size() && (isBlank(text[i]) || isLineBreak(text[i]))) {
            ++i;
        }
        if (i == text.size()) {
            break;
        }
        if (text[i] == ';') {
            // A comment runs to the line break whatever it holds; quotes and backslashes mean
            // nothing in it. One that follows a value is skipped here too, since the scan below
            // stops at its semicolon.
            while (i < text.size() && !isLineBreak(text[i])) {
                ++i;
            }
            continue;
        }
        // One line: up to a line break, or a comment outside quotes. An escaped character, an
        // escaped line break too, belongs to it; an unescaped line break ends it even inside
        // quotes, so a stray quote cannot swallow the lines after it.
        const qsizetype begin = i;
        // Position of the first "=" outside quotes. Later ones belong to the value, so a=b=c gives
        // the key a and the value b=c.
        qsizetype equals = -1;
        bool inQuotes = false;
        for (; i < text.size(); ++i) {
            const char c = text[i];
            if (c == '\\') {
                if (i + 1 < text.size()) {
                    const char escaped = text[++i];
                    if (isLineBreak(escaped) && i + 1 < text.size() && isLineBreak(text[i + 1])
                        && text[i + 1] != escaped) {
                        ++i;
                    }
                }
            } else if (isLineBreak(c)) {
                break;
            } else if (c == '"') {
                inQuotes = !inQuotes;
            } else if (!inQuotes && c == '=' && equals < 0) {
                equals = i;
            } else if (!inQuotes && c == ';') {
                break;
            }
        }
        const QByteArrayView line = text.sliced(begin, i - begin);
        if (line.front() == '[') {
            const qsizetype close = line.indexOf(']');
            const QByteArray name = line.sliced(1, (close < 0 ? line.size() : close) - 1).toByteArray().trimmed();
            // QSettings puts keys without a group under [General] and writes a group really named
            // General as [%General], hence no prefix for the first and "General/" for the second.
            if (name.compare("general", Qt::CaseInsensitive) == 0) {
                section.clear();
            } else if (name.compare("%general", Qt::CaseInsensitive) == 0) {
                section = QStringLiteral("General/");
            } else {
                section = unescapedKey(name) + u'/';
            }
            continue;
        }
        // Counted but not inserted, so a damaged line leaves an earlier value of the same key in
        // place.
        if (equals < 0 || inQuotes) {
            ++contents.unreadableLines;
            continue;
        }
        qsizetype keyEnd = equals - begin;
        while (keyEnd > 0 && isBlank(line[keyEnd - 1])) {
            --keyEnd;
        }
        values.insert(
            section + unescapedKey(line.first(keyEnd)), valueOf(unescapedValue(line.sliced(equals - begin + 1))));
    }
    return contents;
}

// Full keys go under the one section, "a/b" as a\b, and read adds no prefix for [General]. The
// map's order makes the lines come out sorted by key.
QByteArray IniDocument::write(const QMap<QString, QVariant>& values)
{
    QByteArray text = "[General]\n";
    for (auto entry = values.cbegin(); entry != values.cend(); ++entry) {
        text += escapedKey(entry.key()) + '=' + encodedValue(entry.value()) + '\n';
    }
    return text;
}

} // namespace stelvane
