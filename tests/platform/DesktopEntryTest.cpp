/*
 * Checks how a program path is written into the Exec line of a desktop entry and read back, and
 * how an existing file is edited in place. Two layers apply: quoting of the argument inside Exec,
 * then escaping of the whole value for the file. Writing goes through quoteExecArgument and then
 * escapeValue; reading undoes them in the opposite order with unescapeValue and then splitExec.
 * The replacing functions work on the raw text so that what they don't change stays as it was.
 */
#include "platform/autostart/DesktopEntry.h"

#include <gtest/gtest.h>

using namespace stelvane;

TEST(DesktopEntry, ExecArgumentSurvivesBothEscapingLayers)
{
    // Each path holds characters that are special in one of the layers: spaces, quotes, dollar and
    // backslash, percent signs, line breaks and tabs, or shell characters. Each must come back as
    // a single argument.
    const QString paths[] = {
        QStringLiteral("/usr/bin/stelvane"),
        QStringLiteral("/home/ann/My Apps/Stelvane 2/stelvane"),
        QStringLiteral("/opt/q\"uo`te$HOME\\back"),
        QStringLiteral("/opt/100%/x%%y%u"),
        QStringLiteral("/opt/tab\there/new\nline/cr\r"),
        QStringLiteral("/opt/it's (1) & <2> | ;*?#~"),
        QStringLiteral(" /leading space"),
        QStringLiteral("/opt/Stélvane/ütf8"),
    };
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        const QString written = desktop_entry::escapeValue(desktop_entry::quoteExecArgument(path));
        EXPECT_FALSE(written.contains(u'\n')) << "a value stays on its line";
        const auto arguments = desktop_entry::splitExec(desktop_entry::unescapeValue(written));
        ASSERT_TRUE(arguments.has_value());
        EXPECT_EQ(*arguments, QStringList{path});
    }
}

// The C++ literal doubles each backslash once more, so the eight in the expected text are the four
// in the file. The percent sign is doubled, as a single one would start a field code.
TEST(DesktopEntry, QuotesAndEscapesAsTheFormatRequires)
{
    // A literal backslash in a quoted argument takes four in the file, a dollar two.
    EXPECT_EQ(desktop_entry::escapeValue(desktop_entry::quoteExecArgument(QStringLiteral("/a b/c\\d$e%f"))),
        QStringLiteral("\"/a b/c\\\\\\\\d\\\\$e%%f\""));
}

TEST(DesktopEntry, SplitsForeignExecLines)
{
    struct Row {
        const char* name;
        QString exec;
        std::optional<QStringList> arguments;
    };
    // An empty line is valid and gives an empty list, while an unclosed quote gives no result at
    // all. Repeated spaces separate only once, and field codes such as %U are returned as they
    // stand.
    const Row rows[] = {
        {"plain words", QStringLiteral("stelvane --hidden  %U"),
            QStringList{QStringLiteral("stelvane"), QStringLiteral("--hidden"), QStringLiteral("%U")}},
        {"quoted program", QStringLiteral("\"/a b/stelvane\" -x"),
            QStringList{QStringLiteral("/a b/stelvane"), QStringLiteral("-x")}},
        {"escaped quote", QStringLiteral("\"/a\\\"b\""), QStringList{QStringLiteral("/a\"b")}},
        {"unknown escape kept", QStringLiteral("\"/a\\zb\""), QStringList{QStringLiteral("/a\\zb")}},
        {"empty", QString(), QStringList{}},
        {"open quote", QStringLiteral("\"/a b/stelvane"), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(desktop_entry::splitExec(row.exec), row.arguments);
    }
}

TEST(DesktopEntry, ReadsOnlyTheMainGroup)
{
    // Mixes line endings and puts spaces around one equals sign, neither of which may end up in
    // the values. The second Exec belongs to another group and must not replace the first.
    const QByteArray bytes = "# comment\n"
                             "[Desktop Entry]\r\n"
                             "Name = Stelvane\n"
                             "Exec=\"/a b\"\n"
                             "\n"
                             "[Desktop Action quit]\n"
                             "Exec=other\n";
    const auto keys = desktop_entry::readMainGroup(bytes);
    ASSERT_TRUE(keys.has_value());
    EXPECT_EQ(keys->value(QStringLiteral("Name")), QStringLiteral("Stelvane"));
    EXPECT_EQ(keys->value(QStringLiteral("Exec")), QStringLiteral("\"/a b\""));

    // Without the main group there is no result, whether the keys follow another header or none.
    EXPECT_FALSE(desktop_entry::readMainGroup("[Other]\nExec=x\n").has_value());
    EXPECT_FALSE(desktop_entry::readMainGroup("Exec=x\n").has_value());
}

// Only the program changes: the arguments after it stay as the file had them, escapes and
// spacing included.
TEST(DesktopEntry, ReplacesTheProgramOfAnExecLine)
{
    // The space forces quotes and the dollar needs both layers, so the expected text has two
    // backslashes before it in the file.
    const QString program = QStringLiteral("/new $dir/stelvane");
    const QString quoted = QStringLiteral("\"/new \\\\$dir/stelvane\"");
    struct Row {
        const char* name;
        QString rawExec;
        std::optional<QString> replaced;
    };
    // The end of the old program has to be found in the raw text, where escapes make it longer
    // than its decoded form. In the third row \s is a space inside the quoted program, while \t
    // after the closing quote is the separator and stays as two characters.
    const Row rows[] = {
        {"quoted with arguments", QStringLiteral("\"/old dir/stelvane\" --background --motion-udp 5555"),
            quoted + QStringLiteral(" --background --motion-udp 5555")},
        {"unquoted", QStringLiteral("/old/stelvane  -x"), quoted + QStringLiteral("  -x")},
        {"escapes in the old program", QStringLiteral("\"/o\\\\\\\\ld\\\\$\\sx/stelvane\"\\t\"%%a b\""),
            quoted + QStringLiteral("\\t\"%%a b\"")},
        {"program alone", QStringLiteral("\"/old/stelvane\""), quoted},
        {"no program", QString(), std::nullopt},
        {"open quote", QStringLiteral("\"/old/stelvane --x"), std::nullopt},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto replaced = desktop_entry::replaceExecProgram(row.rawExec, program);
        EXPECT_EQ(replaced, row.replaced);
        // Cross-checks by parsing both lines: the first argument is the new program and the rest
        // match the old ones. Rows without a result have nothing to parse.
        if (replaced) {
            const auto before = desktop_entry::splitExec(desktop_entry::unescapeValue(row.rawExec));
            const auto after = desktop_entry::splitExec(desktop_entry::unescapeValue(*replaced));
            ASSERT_TRUE(before && after);
            EXPECT_EQ(after->first(), program);
            EXPECT_EQ(after->mid(1), before->mid(1));
        }
    }
}

TEST(DesktopEntry, ReplacesValuesOfTheMainGroupAndKeepsEveryOtherByte)
{
    // Mixed line endings, an indented key, trailing spaces, a repeated key in a second group and
    // no final line break are all things a rewrite could easily normalise by accident.
    const QByteArray bytes = "# written by hand\r\n"
                             "[Desktop Entry]\r\n"
                             "Exec = \"/old\" --x  \r\n"
                             "X-GNOME-Autostart-Delay=20\r\n"
                             "  TryExec=/old\n"
                             "[Desktop Action quit]\n"
                             "Exec=/old --quit";
    // Name does not occur in the main group, and a key that is absent is not added.
    const QByteArray replaced = desktop_entry::replaceMainGroupValues(bytes,
        {{QStringLiteral("Exec"), QStringLiteral("\"/new\" --x")}, {QStringLiteral("TryExec"), QStringLiteral("/new")},
            {QStringLiteral("Name"), QStringLiteral("not there")}});
    EXPECT_EQ(replaced,
        "# written by hand\r\n"
        "[Desktop Entry]\r\n"
        "Exec = \"/new\" --x  \r\n"
        "X-GNOME-Autostart-Delay=20\r\n"
        "  TryExec=/new\n"
        "[Desktop Action quit]\n"
        "Exec=/old --quit");
    EXPECT_EQ(desktop_entry::replaceMainGroupValues(bytes, {}), bytes);
}
