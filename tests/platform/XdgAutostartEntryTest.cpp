/*
 * Exercises the desktop entry that starts the program at login: registering it, reading its state,
 * removing it and renewing it at a start. The file helpers put entries in place directly, so a
 * test can act as the desktop, the user or an earlier build, and then look at the status, bytes,
 * inode, permissions and log that result. One test hands the written entry to GLib and runs it, so
 * the quoting is judged by an independent reader and not by the class that wrote it.
 */
#include "platform/autostart/XdgAutostartEntry.h"
#include "tests/support/LogCapture.h"
#include "tests/support/WrongKindFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <gio/gdesktopappinfo.h>
#include <gtest/gtest.h>

#include <optional>
#include <sys/stat.h>

using namespace stelvane;

namespace {

// The numbers status() is compared with. In these tests 0 covers an entry that is missing, hidden
// or switched off, 1 an entry that starts this program, 3 one that starts something else, and 4
// one that cannot be made out.
constexpr int notRegistered = 0;
constexpr int enabled = 1;
constexpr int notFound = 3;
constexpr int unknown = 4;

// Creates the folders on the way and replaces what the file held. The result of mkpath is not
// looked at, because without the folder the open fails and gives false; a short write gives false
// as well.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A replaced file gets a new inode.
ino_t inodeOf(const QString& path)
{
    // Gives 0 when there is nothing at the path, which is what the rows without an entry get.
    struct stat status{};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

// A missing file and an empty one both give an empty array. The launch test relies on that when it
// polls for output that has not been written yet.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Launches a desktop entry the way a GLib-based session starts autostart entries.
bool launchWithGio(const QString& entryPath, QString* error)
{
    // GLib expects the error pointer to be null before the call and sets it only on failure.
    GError* gerror = nullptr;
    // GLib also gives null when it cannot find the program the entry names, so the program has to
    // exist and be executable before this is called.
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(QFile::encodeName(entryPath).constData());
    if (info == nullptr) {
        *error = QStringLiteral("GLib refused the entry");
        return false;
    }
    const bool launched = g_app_info_launch(reinterpret_cast<GAppInfo*>(info), nullptr, nullptr, &gerror);
    // The message belongs to the GError, so it is copied into the caller's string before the error
    // is freed. The app info is released below whether or not the launch worked.
    if (!launched) {
        *error = QString::fromUtf8(gerror->message);
        g_error_free(gerror);
    }
    g_object_unref(info);
    return launched;
}

// GoogleTest builds a new fixture for each test, so each gets an empty folder. The config folder
// inside it is not created here: registerItem() has to cope with its absence, and writeFile()
// makes it when needed.
class XdgAutostartEntryTest : public ::testing::Test {
protected:
    QString configDir() const { return m_dir.filePath(QStringLiteral("config")); }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(XdgAutostartEntryTest, RegistersReadsBackAndUnregisters)
{
    XdgAutostartEntry entry(configDir(), QStringLiteral("/opt/Stelvane/bin/stelvane"));
    EXPECT_EQ(entry.filePath(), configDir() + QStringLiteral("/autostart/global.orrowin.stelvane.mac.desktop"));
    EXPECT_EQ(entry.status(), notRegistered);

    ASSERT_TRUE(entry.registerItem().has_value());
    EXPECT_EQ(entry.status(), enabled);
    const QByteArray written = readFile(entry.filePath());
    EXPECT_TRUE(written.startsWith("[Desktop Entry]\n"));
    // The program is quoted even though this path has no character that needs it, and the argument
    // stays outside the quotes.
    EXPECT_TRUE(written.contains("\nExec=\"/opt/Stelvane/bin/stelvane\" --background\n"));
    EXPECT_TRUE(written.contains("\nType=Application\n"));

    ASSERT_TRUE(entry.unregisterItem().has_value());
    EXPECT_EQ(entry.status(), notRegistered);
    EXPECT_TRUE(entry.unregisterItem().has_value()) << "removing a missing entry is no error";

    // A second registration replaces whatever entry the desktop left behind.
    ASSERT_TRUE(writeFile(entry.filePath(), "[Desktop Entry]\nExec=/old/stelvane\nHidden=true\n"));
    // The entry left behind is hidden and names another program, so registering cannot just edit
    // it: the whole text is replaced, and Hidden goes with it.
    ASSERT_TRUE(entry.registerItem().has_value());
    EXPECT_EQ(entry.status(), enabled);
    EXPECT_FALSE(readFile(entry.filePath()).contains("Hidden"));
}

// The desktop starts the program in the background, wherever it lies.
TEST_F(XdgAutostartEntryTest, SessionStartsTheProgramAtAnAwkwardPathInTheBackground)
{
    // Kept outside the awkward folders, because the script below puts this path between single
    // quotes.
    const QString output = m_dir.filePath(QStringLiteral("started"));
    // Each folder strains a different part of the escaping: a space, the four characters that take
    // a backslash inside Exec quotes, characters a shell would act on, and a tab, which a key file
    // has to write as an escape.
    const QString folders[] = {
        QStringLiteral("My Apps/Stelvane 2"),
        QStringLiteral("q\"uo`te$HOME\\back"),
        // GLib looks the program up before undoing "%%", so a percent sign stays out of this
        // list; the round trip of the escaping covers it.
        QStringLiteral("it's (1) & <2> | ;*?#~"),
        QStringLiteral("tab\there"),
    };
    for (const QString& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        // Without this the wait below would be satisfied at once by the output of the row before.
        QFile::remove(output);
        const QString program = m_dir.filePath(folder) + QStringLiteral("/stelvane");
        // The script writes its own path and then each argument on a line of its own, so the
        // output shows where it was started and how the command line was split.
        ASSERT_TRUE(writeFile(program, "#!/bin/sh\nprintf '%s\\n' \"$0\" \"$@\" > '" + output.toUtf8() + "'\n"));
        QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

        XdgAutostartEntry entry(configDir(), program);
        ASSERT_TRUE(entry.registerItem().has_value());
        EXPECT_EQ(entry.status(), enabled);

        QString error;
        ASSERT_TRUE(launchWithGio(entry.filePath(), &error)) << error.toStdString();
        // The launch returns without waiting for the script, so its output is polled for up to ten
        // seconds.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !readFile(output).isEmpty(); }, 10000));
        EXPECT_EQ(QString::fromUtf8(readFile(output)), program + QStringLiteral("\n--background\n"));
    }
}

TEST_F(XdgAutostartEntryTest, ReadsTheStateFromTheFile)
{
    // The space matters to the rows: an unquoted Exec of this path reads as the program /opt/My
    // with the argument Apps/stelvane, which is another program and not a broken entry.
    const QString program = QStringLiteral("/opt/My Apps/stelvane");
    struct Row {
        const char* name;
        QByteArray contents;
        int status;
    };
    // Spaces around the equals sign and further arguments do not stop an entry from being this
    // program's. The oversized row has a valid Exec line and is unknown only because 70 KiB of
    // comment follow it, so the size limit lies below that.
    const Row rows[] = {
        {"ours", "[Desktop Entry]\nExec=\"/opt/My Apps/stelvane\"\n", enabled},
        {"ours with arguments", "[Desktop Entry]\nExec = \"/opt/My Apps/stelvane\" --tray\n", enabled},
        {"hidden", "[Desktop Entry]\nExec=\"/opt/My Apps/stelvane\"\nHidden=true\n", notRegistered},
        {"switched off", "[Desktop Entry]\nExec=\"/opt/My Apps/stelvane\"\nX-GNOME-Autostart-enabled=false\n",
            notRegistered},
        {"another copy", "[Desktop Entry]\nExec=/usr/bin/stelvane\n", notFound},
        {"unquoted space", "[Desktop Entry]\nExec=/opt/My Apps/stelvane\n", notFound},
        {"no main group", "[Desktop Action x]\nExec=\"/opt/My Apps/stelvane\"\n", unknown},
        {"no Exec", "[Desktop Entry]\nName=Stelvane\n", unknown},
        {"open quote", "[Desktop Entry]\nExec=\"/opt/My Apps/stelvane\n", unknown},
        {"oversized", "[Desktop Entry]\nExec=\"/opt/My Apps/stelvane\"\n#" + QByteArray(70 * 1024, 'x') + "\n",
            unknown},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        XdgAutostartEntry entry(configDir(), program);
        ASSERT_TRUE(writeFile(entry.filePath(), row.contents));
        EXPECT_EQ(entry.status(), row.status);
    }
}

// The entry is read at every start; what stands in its place must not hold the start up, and a
// start leaves it where it is.
TEST_F(XdgAutostartEntryTest, SomethingOtherThanAFileInTheEntrysPlaceIsUnknownAndLeftAlone)
{
    for (const test::WrongKindFile& kind : test::wrongKindFiles()) {
        SCOPED_TRACE(kind.name);
        // A folder of its own for each kind, so nothing has to be cleared away before the next one
        // is made.
        const QTemporaryDir config;
        XdgAutostartEntry entry(config.path(), QStringLiteral("/opt/stelvane"));
        ASSERT_TRUE(QDir().mkpath(config.filePath(QStringLiteral("autostart"))));
        ASSERT_TRUE(kind.make(entry.filePath(), 64 * 1024));
        EXPECT_EQ(entry.status(), unknown);
        EXPECT_TRUE(entry.renewItem().has_value());
        // exists() follows a symbolic link and is false when its target is missing; isSymLink()
        // still sees the link itself.
        const QFileInfo after(entry.filePath());
        EXPECT_TRUE(after.exists() || after.isSymLink());
    }
}

TEST_F(XdgAutostartEntryTest, RefusesWhatItCannotWrite)
{
    // Each row breaks one precondition: the config folder and the program must both be absolute
    // paths, and the program's path must not contain an equals sign.
    struct Row {
        const char* name;
        QString configDir;
        QString program;
    };
    const Row rows[] = {
        {"relative program", configDir(), QStringLiteral("bin/stelvane")},
        {"program with equals sign", configDir(), QStringLiteral("/opt/a=b/stelvane")},
        {"no config folder", QString(), QStringLiteral("/opt/stelvane")},
        {"relative config folder", QStringLiteral("config"), QStringLiteral("/opt/stelvane")},
    };
    // A refusal must not even leave the autostart folder behind: after the loop a plain file is
    // written at that very path, which would fail if a folder stood there.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        XdgAutostartEntry entry(row.configDir, row.program);
        const auto result = entry.registerItem();
        ASSERT_FALSE(result.has_value());
        EXPECT_FALSE(result.error().message.isEmpty());
        EXPECT_FALSE(QFile::exists(entry.filePath()));
    }

    // The folder for entries is taken by a file.
    ASSERT_TRUE(writeFile(configDir() + QStringLiteral("/autostart"), "not a folder"));
    // With a file where the folder should be, no entry can exist below it, so the state is not
    // registered rather than unknown.
    XdgAutostartEntry entry(configDir(), QStringLiteral("/opt/stelvane"));
    EXPECT_FALSE(entry.registerItem().has_value());
    EXPECT_EQ(entry.status(), notRegistered);
}

// A start rewrites only what an earlier build wrote exactly, and moves an entry whose program
// moved; whatever the user added stays byte for byte. Turning the item on keeps an entry of
// this program too, and writes this build's over anything else.
TEST_F(XdgAutostartEntryTest, RenewsOnlyWhatAnEarlierBuildWroteAndFollowsAMovedProgram)
{
    // The test creates nothing at the moved path but makes the copy a real executable. The rows
    // expect an entry for the first to be followed to the new path and an entry for the second to
    // be left alone.
    const QString program = QStringLiteral("/opt/My Apps/stelvane");
    const QString moved = QStringLiteral("/opt/Old Apps/stelvane");
    const QString copy = m_dir.filePath(QStringLiteral("copy/stelvane"));
    ASSERT_TRUE(writeFile(copy, "#!/bin/sh\n"));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    const QByteArray current = XdgAutostartEntry::contents(program);
    const QByteArray earlier = "[Desktop Entry]\nType=Application\nVersion=1.0\nName=Stelvane\n"
                               "Comment=Posture coach for head-tracking headphones\n"
                               "Exec=\"/opt/My Apps/stelvane\"\nTryExec=/opt/My Apps/stelvane\n"
                               "Terminal=false\nX-GNOME-Autostart-enabled=true\n";
    // The text is spelled out above because renewal goes by exact bytes: were earlierContents() to
    // drift from it, entries of that form would count as changed by the user and no longer be
    // renewed.
    ASSERT_EQ(XdgAutostartEntry::earlierContents(program), earlier);
    const QByteArray withPort = QByteArray(current).replace("--background", "--background --motion-udp 5555");
    // Carriage returns, spaces around an equals sign, a name of the user's own and an extra key
    // all have to survive a move. The expected result differs only in the folder, in both Exec and
    // TryExec.
    const QByteArray edited = "[Desktop Entry]\r\nName=My coach\r\n"
                              "Exec = \"/opt/Old Apps/stelvane\" --background --motion-udp 5555\r\n"
                              "TryExec=/opt/Old Apps/stelvane\r\nX-GNOME-Autostart-Delay=20\r\n";
    // The old path is unquoted, but the new one has a space, so Exec comes back quoted. TryExec
    // names a different program and keeps its value.
    const QByteArray otherTryExec = "[Desktop Entry]\nExec=/opt/Old/stelvane\nTryExec=/usr/bin/env\n";
    struct Row {
        const char* name;
        // No value means no file, as opposed to an empty one.
        std::optional<QByteArray> before;
        std::optional<QByteArray> after;
        // An entry of this program, which turning the item on renews rather than replaces.
        bool ours;
        // What the log says at info; nothing when empty.
        const char* said;
    };
    // Being switched off outweighs everything else at a start: such an entry keeps its bytes even
    // if an earlier build wrote it or its program moved, and nothing is logged. Turning the item
    // on is an explicit wish, so there the same rows end as this build's entry.
    const Row rows[] = {
        {"this build's entry", current, current, true, ""},
        {"an earlier build's entry", earlier, current, true, "an earlier build wrote"},
        {"a tracker port added", withPort, withPort, true, "changed after Stelvane wrote it"},
        {"a key added", current + "X-GNOME-Autostart-Delay=20\n", current + "X-GNOME-Autostart-Delay=20\n", true,
            "changed after"},
        {"a key added to an earlier build's entry", earlier + "X-GNOME-Autostart-Delay=20\n",
            earlier + "X-GNOME-Autostart-Delay=20\n", true, "changed after"},
        {"a value changed", QByteArray(current).replace("Name=Stelvane", "Name=Posture"),
            QByteArray(current).replace("Name=Stelvane", "Name=Posture"), true, "changed after"},
        {"this build's entry, moved", XdgAutostartEntry::contents(moved), current, true,
            "moved from /opt/Old Apps/stelvane"},
        {"an earlier build's entry, moved", XdgAutostartEntry::earlierContents(moved), current, true,
            "an earlier build wrote for /opt/Old Apps/stelvane"},
        {"an edited entry, moved", edited, QByteArray(edited).replace("Old Apps", "My Apps"), true, "moved from"},
        {"a moved entry whose TryExec names another program", otherTryExec,
            "[Desktop Entry]\nExec=\"/opt/My Apps/stelvane\"\nTryExec=/usr/bin/env\n", true, "moved from"},
        {"another copy in place", "[Desktop Entry]\nExec=" + copy.toUtf8() + " --background\n",
            "[Desktop Entry]\nExec=" + copy.toUtf8() + " --background\n", false, "not this copy of Stelvane"},
        {"another program", "[Desktop Entry]\nExec=/usr/bin/env stelvane\n",
            "[Desktop Entry]\nExec=/usr/bin/env stelvane\n", false, "not this copy of Stelvane"},
        {"switched off", earlier + "Hidden=true\n", earlier + "Hidden=true\n", false, ""},
        {"moved and switched off", XdgAutostartEntry::contents(moved) + "Hidden=true\n",
            XdgAutostartEntry::contents(moved) + "Hidden=true\n", false, ""},
        {"no entry", std::nullopt, std::nullopt, false, ""},
        {"unreadable as an entry", "Exec=\"/opt/My Apps/stelvane\"\n", "Exec=\"/opt/My Apps/stelvane\"\n", false, ""},
    };
    // The file is made anew each time with mode 0640, which differs both from the 0600 of a
    // typical temporary file and from the usual 0644, so a mode that was not carried over shows
    // up.
    const auto place = [](const QString& path, const std::optional<QByteArray>& bytes) {
        QFile::remove(path);
        if (bytes) {
            EXPECT_TRUE(writeFile(path, *bytes));
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
        }
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        XdgAutostartEntry entry(configDir(), program);
        place(entry.filePath(), row.before);
        // Taken after the file is placed and before the renewal, so a later difference can only
        // come from the renewal.
        const ino_t inode = inodeOf(entry.filePath());

        test::LogCapture log;
        ASSERT_TRUE(entry.renewItem().has_value());
        const QStringList said = log.messagesIn("global.orrowin.stelvane.mac.loginitem", QtInfoMsg);
        if (*row.said == 0) {
            EXPECT_TRUE(said.isEmpty()) << said.join(u'\n').toStdString();
        } else {
            ASSERT_EQ(said.size(), 1);
            EXPECT_TRUE(said.front().contains(QString::fromUtf8(row.said))) << said.front().toStdString();
        }
        if (!row.after) {
            EXPECT_FALSE(QFile::exists(entry.filePath()));
        } else {
            EXPECT_EQ(readFile(entry.filePath()), *row.after);
            // Equal bytes alone would not show that the file was left alone, since the same text
            // could have been written again; the inode shows it.
            if (row.before == row.after) {
                EXPECT_EQ(inodeOf(entry.filePath()), inode) << "written again";
            } else {
                EXPECT_EQ(entry.status(), enabled);
                // Replaced, with the mode the file had.
                EXPECT_EQ(QFile::permissions(entry.filePath()),
                    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup);
            }
        }

        // Turning the item on.
        place(entry.filePath(), row.before);
        ASSERT_TRUE(entry.registerItem().has_value());
        // An entry of this program ends just as renewal leaves it, so a tracker port the user
        // added survives. Anything else gives way to this build's text.
        EXPECT_EQ(readFile(entry.filePath()), row.ours ? row.after.value() : current);
        EXPECT_EQ(entry.status(), enabled);
    }

    // The settings refresh every time they show; the same kept entry is told at info once.
    XdgAutostartEntry entry(configDir(), program);
    // The loop has already logged this same text for another object, yet one message is expected
    // again here: two renewals by one object tell it once.
    place(entry.filePath(), withPort);
    test::LogCapture log;
    ASSERT_TRUE(entry.renewItem().has_value());
    ASSERT_TRUE(entry.renewItem().has_value());
    EXPECT_EQ(log.messagesIn("global.orrowin.stelvane.mac.loginitem", QtInfoMsg).size(), 1);
}
