/*
 * Checks how bundle information is read at three levels: a property list in memory, the
 * information file inside a bundle folder, and the search for the bundle around a program's path.
 * One matching document serves them all, parsed directly or written into temporary bundle folders.
 * A document that breaks the accepted form gives no result at all, while a well-formed one without
 * the wanted text gives a result whose accessor is empty. The search keeps a similar difference,
 * since an information file that does not parse still leaves the bundle found.
 */
#include "app/update/BundleInfo.h"
#include "app/update/MainBundle.h"

#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace stelvane {
namespace {

using test::writeFile;

// Wraps the entries in a complete document. The prolog goes between the XML declaration and the
// root element, where a DOCTYPE has to stand, so a row can add entity declarations without
// spelling out the rest.
QByteArray plist(const QByteArray& body, const QByteArray& prolog = {})
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + prolog + "<plist version=\"1.0\">\n<dict>\n" + body
        + "</dict>\n</plist>\n";
}

// Holds a comment and an array besides the three strings, so a successful parse has coped with
// both.
const QByteArray matching = plist("  <key>CFBundleIdentifier</key><string>global.orrowin.stelvane.mac</string>\n"
                                  "  <!-- the marketing version -->\n"
                                  "  <key>CFBundleShortVersionString</key><string>1.4.2</string>\n"
                                  "  <key>CFBundleVersion</key>\n  <string>87</string>\n"
                                  "  <key>LSItems</key><array><string>a</string><dict/></array>\n");

TEST(BundleInfoTest, MatchingFileGivesIdentifierVersionAndBuild)
{
    const auto info = BundleInfo::parse(matching);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->identifier(), QStringLiteral("global.orrowin.stelvane.mac"));
    EXPECT_EQ(info->shortVersion(), QStringLiteral("1.4.2"));
    EXPECT_EQ(info->buildVersion(), QStringLiteral("87"));
    EXPECT_TRUE(info->contains(u"LSItems"));
    // A key whose value is an array counts as present but has no text.
    EXPECT_EQ(info->text(u"LSItems"), std::nullopt);
}

TEST(BundleInfoTest, KeysWithoutTextGiveNoValue)
{
    const struct {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        {"key missing", plist("<key>CFBundleIdentifier</key><string>x</string>")},
        {"integer", plist("<key>CFBundleShortVersionString</key><integer>1</integer>")},
        {"true", plist("<key>CFBundleShortVersionString</key><true/>")},
        {"nested dictionary",
            plist("<key>CFBundleShortVersionString</key><dict><key>a</key><string>1</string></dict>")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto info = BundleInfo::parse(row.bytes);
        // These documents are well formed, so parsing succeeds and only the lookup comes back
        // empty. In the last row the string inside the nested dictionary must not be taken for the
        // outer key's value.
        ASSERT_TRUE(info.has_value());
        EXPECT_EQ(info->shortVersion(), std::nullopt);
    }
}

TEST(BundleInfoTest, TextKeepsPredefinedEntitiesAndCharacterReferences)
{
    // Key and value are both decoded. The hexadecimal reference 31 is the character code of the
    // digit 1, and the other references are the five that XML predefines, so none of them needs a
    // declaration.
    const auto info = BundleInfo::parse(plist("<key>a&amp;b</key><string>&lt;&#x31;&quot;&apos;&gt;</string>"));
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->text(u"a&b"), QStringLiteral("<1\"'>"));
}

TEST(BundleInfoTest, RefusesAnythingBeyondOneDictionary)
{
    // The first row declares v without using it, so the declaration alone is enough for a refusal.
    const QByteArray entityDeclaration = "<!DOCTYPE plist [<!ENTITY v \"9.9.9\">]>\n";
    // Here b would expand to only 6 * 10 = 60 characters, far below the size limit, so the refusal
    // cannot come from the amount of text.
    const QByteArray billionLaughs
        = "<!DOCTYPE plist [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>\n";
    // The value in the last row fills 64 * 1024 = 65536 bytes by itself, so the markup around it
    // takes the document over the limit.
    const struct {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        {"entity declaration", plist("<key>CFBundleVersion</key><string>1</string>", entityDeclaration)},
        {"declared entity used", plist("<key>CFBundleShortVersionString</key><string>&v;</string>", entityDeclaration)},
        {"nested entities", plist("<key>k</key><string>&b;</string>", billionLaughs)},
        {"parameter entity", plist("", "<!DOCTYPE plist [<!ENTITY % p \"x\">]>\n")},
        {"external entity",
            plist(
                "<key>k</key><string>&e;</string>", "<!DOCTYPE plist [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>\n")},
        {"undeclared entity", plist("<key>k</key><string>&nbsp;</string>")},
        {"array at the top", "<plist><array/></plist>"},
        {"two dictionaries", "<plist><dict/><dict/></plist>"},
        {"no plist root", "<dict><key>k</key><string>v</string></dict>"},
        {"key without value", plist("<key>k</key>")},
        {"value without key", plist("<string>v</string>")},
        {"key twice", plist("<key>k</key><string>1</string><key>k</key><string>2</string>")},
        {"element inside a string", plist("<key>k</key><string>a<b/>c</string>")},
        {"unknown value type", plist("<key>k</key><script>x</script>")},
        {"text between entries", plist("<key>k</key>junk<string>v</string>")},
        {"element after the root", plist("") + "<plist/>"},
        {"unclosed", "<plist><dict><key>k</key><string>v</string>"},
        {"not XML", "CFBundleVersion = 1;"},
        {"empty", ""},
        {"over 64 KiB", plist("<key>pad</key><string>" + QByteArray(64 * 1024, 'x') + "</string>")},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(BundleInfo::parse(row.bytes).has_value());
    }
}

TEST(BundleInfoTest, ReadsOnlyARegularFileInsideTheBundle)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // EXPECT stands here because a failed ASSERT returns without a value, which does not compile
    // in a lambda that returns a string.
    const auto bundleWith = [&folder](const char* name) {
        const QString bundle = folder.filePath(QString::fromLatin1(name));
        EXPECT_TRUE(QDir().mkpath(bundle + QStringLiteral("/Contents")));
        return bundle;
    };
    const QString good = bundleWith("good.app");
    ASSERT_TRUE(writeFile(good + QStringLiteral("/Contents/Info.plist"), matching));
    EXPECT_EQ(BundleInfo::readBundle(good)->shortVersion(), QStringLiteral("1.4.2"));

    const QString missing = bundleWith("missing.app");
    const QString linked = bundleWith("linked.app");
    // The target is the valid file written above, so only the link itself can be the cause of the
    // refusal.
    ASSERT_TRUE(
        QFile::link(good + QStringLiteral("/Contents/Info.plist"), linked + QStringLiteral("/Contents/Info.plist")));
    // Made without bundleWith, which would create a real Contents folder where the link has to go.
    // Info.plist is a regular file here, and the link sits one step higher in the path.
    const QString linkedFolder = folder.filePath(QStringLiteral("linked-folder.app"));
    ASSERT_TRUE(QDir().mkpath(linkedFolder));
    ASSERT_TRUE(QFile::link(good + QStringLiteral("/Contents"), linkedFolder + QStringLiteral("/Contents")));
    const QString pipe = bundleWith("pipe.app");
    // Opening a pipe for reading normally waits for a writer. None comes here, so a reader that
    // opened it in the ordinary way would hang the test instead of failing it.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe + QStringLiteral("/Contents/Info.plist")).constData(), 0644), 0);
    const QString large = bundleWith("large.app");
    // XML allows white space after the root element, so size is the only ground for refusing this
    // document.
    ASSERT_TRUE(writeFile(large + QStringLiteral("/Contents/Info.plist"), matching + QByteArray(64 * 1024, ' ')));
    const QString folderInstead = bundleWith("folder.app");
    ASSERT_TRUE(QDir().mkpath(folderInstead + QStringLiteral("/Contents/Info.plist")));

    for (const QString& bundle : {missing, linked, linkedFolder, pipe, large, folderInstead}) {
        SCOPED_TRACE(bundle.toStdString());
        EXPECT_FALSE(BundleInfo::readBundle(bundle).has_value());
    }
}

TEST(MainBundleTest, FoundFromAProgramInTheBundlesBinFolderOnly)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString bundle = folder.filePath(QStringLiteral("Apps/Stelvane.app"));
    ASSERT_TRUE(QDir().mkpath(bundle + QStringLiteral("/bin")));
    ASSERT_TRUE(QDir().mkpath(bundle + QStringLiteral("/Contents")));
    ASSERT_TRUE(writeFile(bundle + QStringLiteral("/Contents/Info.plist"), matching));
    // Has a bin folder but no Contents, so the program's place is right and only the information
    // file is missing.
    const QString noInfo = folder.filePath(QStringLiteral("Bare.app"));
    ASSERT_TRUE(QDir().mkpath(noInfo + QStringLiteral("/bin")));
    // No program file is created in these bundles, and this one lacks even the bin folder, so
    // locating must not depend on the program being there.
    const QString badInfo = folder.filePath(QStringLiteral("Bad.app"));
    ASSERT_TRUE(QDir().mkpath(badInfo + QStringLiteral("/Contents")));
    ASSERT_TRUE(writeFile(badInfo + QStringLiteral("/Contents/Info.plist"), "<plist><array/></plist>"));

    const auto found = MainBundle::locate(bundle + QStringLiteral("/bin/stelvane"));
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->path, bundle);
    EXPECT_EQ(MainBundle::shortVersion(found), QStringLiteral("1.4.2"));

    // A bundle whose information file does not read is still the bundle, without a dictionary.
    const auto unreadable = MainBundle::locate(badInfo + QStringLiteral("/bin/stelvane"));
    ASSERT_TRUE(unreadable.has_value());
    EXPECT_FALSE(unreadable->info.has_value());
    EXPECT_EQ(MainBundle::shortVersion(unreadable), std::nullopt);

    // Each path fails for its own reason. In the third, bin has Contents as its parent, and
    // Contents holds no further Contents/Info.plist.
    for (const QString& program : {
             folder.filePath(QStringLiteral("build/bin/stelvane")), // a test binary's place
             bundle + QStringLiteral("/stelvane"), // not in bin/
             bundle + QStringLiteral("/Contents/bin/stelvane"), // bin/ of another folder
             noInfo + QStringLiteral("/bin/stelvane"), // no information file
             QStringLiteral("Stelvane.app/bin/stelvane"), // relative
         }) {
        SCOPED_TRACE(program.toStdString());
        EXPECT_FALSE(MainBundle::locate(program).has_value());
        // shortVersion takes the result of locate as it is, so a program outside a bundle gives no
        // version instead of an error.
        EXPECT_EQ(MainBundle::shortVersion(MainBundle::locate(program)), std::nullopt);
    }
}

} // namespace
} // namespace stelvane
