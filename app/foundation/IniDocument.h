#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace stelvane {

// The text of a defaults suite: the INI dialect that QSettings reads and writes, so a file that
// an earlier release wrote through QSettings reads the same, and QSettings reads what this
// writes. Values are byte arrays ("@ByteArray(...)"), text, booleans and numbers, the latter
// two as words, which is how they read back: as text. Keys are plain names; a "/" in one reads
// back as a "/".
class IniDocument {
public:
    // A value of a kind that typed reads do not know (a list, or a tagged form such as
    // "@Variant(...)"), kept as its text so that a rewrite leaves it as it was.
    struct Other {
        QStringList texts{};
        bool isList = false;

        bool operator==(const Other&) const = default;
    };

    // What a text holds, and how many of its lines could not be read.
    struct Contents {
        QMap<QString, QVariant> values{};
        // Lines passed over: a value whose quotes are still open at the line's end, or a line
        // that is neither a comment, a section nor "key=value".
        qsizetype unreadableLines = 0;
    };

    // Whatever can be read. A line ends at its line break, quoted or not (an escaped line break
    // continues it), so damage to one line never reaches the next; a line that cannot be read
    // is passed over, and of two equal keys the later readable one counts.
    static Contents read(QByteArrayView text);
    // One [General] section, every value quoted, everything beyond printable ASCII escaped.
    static QByteArray write(const QMap<QString, QVariant>& values);
};

} // namespace stelvane

Q_DECLARE_METATYPE(stelvane::IniDocument::Other)
