/*
 * Holds IniDocument to the INI format of QSettings by using QSettings itself as the reference.
 * Values travel in both directions: written by one side and read by the other, then compared with
 * the originals or with what QSettings reads from the same text. The later tests cover where the
 * two part on purpose, namely lines that cannot be read, which IniDocument skips and counts. Most
 * tests go through real files in a temporary folder, because QSettings works on a path while
 * IniDocument works on bytes.
 */
#include "app/foundation/IniDocument.h"
#include "tests/support/TestFiles.h"

#include <QDateTime>
#include <QRect>
#include <QSettings>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

// Values as Defaults stores them, with the awkward cases of the format: every byte, text that
// needs quotes or escapes, a leading "@", blanks at either end, characters beyond ASCII.
QMap<QString, QVariant> awkwardValues()
{
    QByteArray everyByte;
    // The counter is an int because a char could not reach 256 and the loop would not end.
    for (int byte = 0; byte < 256; ++byte) {
        everyByte.append(static_cast<char>(byte));
    }
    // The literal with the NUL is split so that the digit after it does not become part of the
    // octal escape, and its length of 4 is given because it starts with that NUL. A NUL followed
    // by hex digits is awkward in the file as well, where an escape could swallow them.
    return {
        {QStringLiteral("stelvane.settings"), QByteArray(R"({"a":1,"b":"x;y=z"})")},
        {QStringLiteral("every.byte"), everyByte},
        {QStringLiteral("bytes.after.nul"),
            QByteArray("\0"
                       "0a1",
                4)},
        {QStringLiteral("text"), QStringLiteral("  a, \"quoted\"; b=c \\ d\t")},
        {QStringLiteral("at"), QStringLiteral("@ByteArray(not bytes)")},
        {QStringLiteral("at.at"), QStringLiteral("@@")},
        {QStringLiteral("unicode"), QStringLiteral(u"Grüße \u00e9\U0001F600 ok")},
        {QStringLiteral("nul"), QString(QChar(0)) + QStringLiteral("1f")},
        {QStringLiteral("empty"), QString()},
        {QStringLiteral("flag"), true},
        {QStringLiteral("when"), -1.25e-7},
        {QStringLiteral("group/key"), QStringLiteral("in a group")},
        {QStringLiteral("odd key=;[x]% ü"), QStringLiteral("value")},
    };
}

// What a value reads back as: booleans and numbers are words in the file, hence text.
QVariant asStored(const QVariant& value)
{
    // The stored true, for example, is expected back as the text "true"; the file has no mark that
    // tells it from a string.
    if (value.typeId() == QMetaType::Bool || value.typeId() == QMetaType::Double) {
        return value.toString();
    }
    return value;
}

class IniDocumentTest : public ::testing::Test {
protected:
    QString path(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }

    // Made anew for each test, so file names need to be unique only within one test.
    QTemporaryDir folder;
};

TEST_F(IniDocumentTest, ReadsWhatQSettingsWrote)
{
    const QString file = path("written-by-qsettings.conf");
    {
        // The inner scope matters: QSettings writes its changes out when it is destroyed, and the
        // file is read right after.
        QSettings settings(file, QSettings::IniFormat);
        for (const auto& [key, value] : awkwardValues().asKeyValueRange()) {
            settings.setValue(key, value);
        }
    }
    const QMap<QString, QVariant> read = IniDocument::read(test::readAll(file)).values;

    const QMap<QString, QVariant> values = awkwardValues();
    // QMap keeps its keys sorted, so this compares the sets of keys whatever their order in the
    // file, and also catches a key too many, which the loop below would miss.
    EXPECT_EQ(read.keys(), values.keys());
    for (const auto& [key, value] : values.asKeyValueRange()) {
        EXPECT_EQ(read.value(key), asStored(value)) << key.toStdString();
    }
}

TEST_F(IniDocumentTest, QSettingsReadsWhatItWrites)
{
    const QString file = path("written-here.conf");
    ASSERT_TRUE(test::writeFile(file, IniDocument::write(awkwardValues())));

    const QSettings settings(file, QSettings::IniFormat);
    const QMap<QString, QVariant> values = awkwardValues();
    // The loop below finds missing or changed values; the count finds additional ones.
    EXPECT_EQ(settings.allKeys().size(), values.size());
    for (const auto& [key, value] : values.asKeyValueRange()) {
        EXPECT_EQ(settings.value(key), asStored(value)) << key.toStdString();
    }
    // And it reads back itself.
    const QMap<QString, QVariant> read = IniDocument::read(test::readAll(file)).values;
    for (const auto& [key, value] : values.asKeyValueRange()) {
        EXPECT_EQ(read.value(key), asStored(value)) << key.toStdString();
    }
}

TEST_F(IniDocumentTest, ValuesOfOtherKindsSurviveARewrite)
{
    const QString before = path("other-kinds.conf");
    // Kinds that IniDocument does not decode: a list, a rectangle, a date and time, and an invalid
    // variant.
    const QMap<QString, QVariant> others = {
        {QStringLiteral("list"), QStringList{QStringLiteral("a, b"), QStringLiteral("@c")}},
        {QStringLiteral("rect"), QRect(1, 2, 3, 4)},
        {QStringLiteral("when"), QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, QTimeZone::utc())},
        {QStringLiteral("nothing"), QVariant()},
    };
    {
        QSettings settings(before, QSettings::IniFormat);
        for (const auto& [key, value] : others.asKeyValueRange()) {
            settings.setValue(key, value);
        }
    }
    const QMap<QString, QVariant> read = IniDocument::read(test::readAll(before)).values;
    for (const QVariant& value : read) {
        // Such values are held as Other, which has to keep enough of the stored form for write()
        // to reproduce it.
        EXPECT_EQ(value.typeId(), QMetaType::fromType<IniDocument::Other>().id());
    }

    // A second path is used because QSettings may cache a file within the process; under the first
    // name it could answer with what it wrote itself.
    const QString after = path("rewritten.conf");
    ASSERT_TRUE(test::writeFile(after, IniDocument::write(read)));
    const QSettings settings(after, QSettings::IniFormat);
    for (const auto& [key, value] : others.asKeyValueRange()) {
        EXPECT_EQ(settings.value(key), value) << key.toStdString();
    }
}

// Hand-edited or damaged text reads as QSettings reads it: comments, other line ends, sections,
// blanks, lines without "=", a dangling escape at the end.
TEST_F(IniDocumentTest, OddTextReadsAsQSettingsReadsIt)
{
    // The rows carry no expected values, since those are taken from QSettings while the test runs.
    const struct {
        const char* name;
        QByteArray text;
    } rows[] = {
        {"comments and blanks", "; note\n[General]\n  key = some value  ; trailing\n\n"},
        {"CR LF and CR line ends", "a=1\r\nb=2\rc=3"},
        {"a byte order mark", "\xEF\xBB\xBFkey=value\n"},
        {"sections", "[General]\na=1\n[one]\nb=2\n[%General]\nc=3\n[Two%20Words]\nd=4\n"},
        {"an unclosed section", "[open\na=1\n"},
        {"a line without an equals sign", "nothing here\nkey=value\n"},
        {"a later key wins", "key=first\nkey=second\n"},
        {"an escaped line break", "key=one\\\ntwo\nother=x\n"},
        {"escapes",
            R"(key="\a\b\f\n\r\t\v\"\?\'\\\x41\101\q\x")"
            "\n"},
        {"a dangling escape at the end", "key=value\\"},
        {"escaped keys", "%41%U00e9\\x=1\n%4=2\n%zz=3\n"},
        {"tagged text", "b=@ByteArray(raw)\ns=@String(x)\nat=@@x\nodd=@Other(x)\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const QString file = path(row.name);
        ASSERT_TRUE(test::writeFile(file, row.text));
        const QSettings settings(file, QSettings::IniFormat);
        // Collects everything QSettings found, so the comparison of whole maps fails on an
        // additional key as well as on a missing or different one.
        QMap<QString, QVariant> expected;
        for (const QString& key : settings.allKeys()) {
            expected.insert(key, settings.value(key));
        }
        EXPECT_EQ(IniDocument::read(row.text).values, expected);
    }
}

// Where QSettings lets a stray quote run on and swallow the lines after it, the damage stays in
// its line: that line is passed over and counted, and an earlier value of its key stands.
TEST_F(IniDocumentTest, ALineThatCannotBeReadIsPassedOverAlone)
{
    // A readable line placed before or after the damage, to show that the damage does not spread
    // in either direction.
    const QByteArray settings = "stelvane.settings=\"@ByteArray({})\"\n";
    // In the second row the later copy lacks its closing quote, so the value stays {} and one line
    // is counted. In the third the later copy is readable, so it replaces the value and the count
    // is 0. An escaped line break joins two lines into the one value "onetwo", which is not
    // damage.
    const struct {
        const char* name;
        QByteArray text;
        QMap<QString, QVariant> values;
        qsizetype unreadable;
    } rows[] = {
        {"a stray quote before the settings", "note=\"it's\n" + settings,
            {{QStringLiteral("stelvane.settings"), QByteArray("{}")}}, 1},
        {"a broken later copy of a key", settings + "stelvane.settings=\"@ByteArray({a\n",
            {{QStringLiteral("stelvane.settings"), QByteArray("{}")}}, 1},
        {"a readable later copy of a key", settings + "stelvane.settings=later\n",
            {{QStringLiteral("stelvane.settings"), QStringLiteral("later")}}, 0},
        {"a line without an equals sign", "stray words\n" + settings,
            {{QStringLiteral("stelvane.settings"), QByteArray("{}")}}, 1},
        {"an escaped line break inside quotes", "key=\"one\\\ntwo\"\n",
            {{QStringLiteral("key"), QStringLiteral("onetwo")}}, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const IniDocument::Contents read = IniDocument::read(row.text);
        EXPECT_EQ(read.values, row.values);
        EXPECT_EQ(read.unreadableLines, row.unreadable);
    }
}

// QString::fromUtf8 drops a byte order mark at the start of what it decodes, which may be the
// start of a value.
TEST_F(IniDocumentTest, AValueStartingWithAByteOrderMarkKeepsIt)
{
    // In UTF-8 the mark is the bytes EF BB BF, here at the start of a value and not of the file,
    // where it would be mere encoding information.
    const QString value = QStringLiteral(u"\uFEFFmarked");
    const QString key = QStringLiteral("text");

    const QString ours = path("ours.conf");
    ASSERT_TRUE(test::writeFile(ours, IniDocument::write({{key, value}})));
    EXPECT_EQ(QSettings(ours, QSettings::IniFormat).value(key), value);
    EXPECT_EQ(IniDocument::read(test::readAll(ours)).values.value(key), value);

    const QString theirs = path("theirs.conf");
    {
        // Now QSettings is the writer, so the reading side is tested against its form of the value
        // too; the scope again makes it write before the file is read.
        QSettings settings(theirs, QSettings::IniFormat);
        settings.setValue(key, value);
    }
    EXPECT_EQ(IniDocument::read(test::readAll(theirs)).values.value(key), value);
}

} // namespace
} // namespace stelvane
