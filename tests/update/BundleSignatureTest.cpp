/*
 * Checks the signing and verifying of application bundles on samples built in temporary folders.
 * Signing leaves a list of the bundle's items and a signature of that list in
 * Contents/_CodeSignature; checking holds both against the key, the expected names and what is on
 * disk. SampleBundle carries the folder, a key and the requirement, and the largest table signs
 * it, changes one thing and expects one precise failure. Lists the signer would not write are
 * signed by hand, which gets them past the signature to the later checks. The last test covers the
 * text form of the list alone.
 */
#include "app/update/BundleSignature.h"
#include "app/update/BundleFileList.h"
#include "app/update/Descriptor.h"

#include "tests/support/TestFiles.h"
#include "tests/support/TestSigningKey.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <string_view>
#include <sys/stat.h>

namespace stelvane {
namespace {

using test::readAll;
using test::writeFile;

using test::TestSigningKey;

// chmod sets the mode exactly, whereas a mode given at creation is trimmed by the umask.
bool chmodPath(const QString& path, mode_t mode)
{
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

// A small bundle of every kind of item: folders, an executable, a library with its link, a
// resource, the information file.
class SampleBundle {
public:
    // A failed ASSERT returns from its function, which a constructor does not allow, so the work
    // is in a void method. The failure is recorded but does not stop the test that made the
    // bundle.
    SampleBundle() { populate(); }

    void populate()
    {
        ASSERT_TRUE(m_folder.isValid());
        m_bundle = m_folder.filePath(QStringLiteral("Stelvane.app"));
        for (const char* folder : {"bin", "lib", "share/applications", "Contents"}) {
            // mkpath leaves the modes to the umask. The signer refuses items that the group or
            // others can write, so signing this sample counts on a umask such as 022.
            ASSERT_TRUE(QDir().mkpath(at(folder)));
        }
        ASSERT_TRUE(writeFile(at("bin/stelvane"),
            "\x7f"
            "ELF program"));
        ASSERT_TRUE(chmodPath(at("bin/stelvane"), 0755));
        ASSERT_TRUE(writeFile(at("lib/libcue.so.1"), "library"));
        // The link text is relative and is resolved from lib, so the link stays valid wherever the
        // temporary folder lies.
        ASSERT_TRUE(QFile::link(QStringLiteral("libcue.so.1"), at("lib/libcue.so")));
        ASSERT_TRUE(writeFile(at("share/applications/stelvane desktop entry"), "[Desktop Entry]\n"));
        ASSERT_TRUE(writeFile(at("Contents/Info.plist"), "<plist><dict/></plist>"));
        m_requirement = requirementFor(m_key);
    }

    QString at(std::string_view relative) const
    {
        return QDir(m_bundle).filePath(QString::fromUtf8(relative.data(), static_cast<qsizetype>(relative.size())));
    }

    // Only the public key is replaced. The team and bundle identifiers stay those of the built-in
    // requirement, and sign() uses the same ones, so an untouched sample meets its own
    // requirement.
    BundleSignature::Requirement requirementFor(const TestSigningKey& key) const
    {
        auto requirement = BundleSignature::builtInRequirement();
        requirement.publicKey = key.publicKey();
        return requirement;
    }

    // Takes team and identifier separately from the requirement, so a test can make a valid
    // signature over names the check does not expect. It can also be called on a bundle that is
    // already signed, as two rows below do.
    void signWith(const TestSigningKey& key, const QString& team, const QString& identifier)
    {
        const auto signedBundle = BundleSignature::sign(m_bundle, key.get(), team, identifier);
        ASSERT_TRUE(signedBundle.has_value()) << signedBundle.error().toStdString();
    }
    void sign() { signWith(m_key, m_requirement.teamIdentifier, m_requirement.bundleIdentifier); }

    // The list of the bundle as it stands, as the signer would write it.
    BundleFileList currentList() const
    {
        const Descriptor bundle(::open(QFile::encodeName(m_bundle).constData(), O_RDONLY | O_DIRECTORY));
        // The walk comes first and yields the entries, and addDigests then completes that same
        // list in place. Both work from the one open descriptor of the bundle's folder.
        auto entries = BundleScan::structure(bundle.get());
        EXPECT_TRUE(entries.has_value());
        EXPECT_TRUE(BundleScan::addDigests(bundle.get(), *entries).has_value());
        return {.teamIdentifier = m_requirement.teamIdentifier,
            .bundleIdentifier = m_requirement.bundleIdentifier,
            .entries = *entries};
    }

    // Puts any bytes in place of the list, signed by the test key: what a signer with a fault
    // could publish.
    void writeSignedList(const QByteArray& bytes)
    {
        // Creating this folder changes the bundle, and the folder is itself a listed item. If it
        // is not there yet when the list is taken, the list will not match the bundle.
        ASSERT_TRUE(QDir().mkpath(at("Contents/_CodeSignature")));
        ASSERT_TRUE(writeFile(at(BundleFileList::listPath), bytes));
        ASSERT_TRUE(writeFile(at(BundleFileList::signaturePath), m_key.sign(bytes)));
    }

    std::expected<void, BundleCheckFailure> check() const { return BundleSignature::check(m_bundle, m_requirement); }

    // Checks the same bundle twice: check must name the exact reason, while verify must reduce
    // every reason to the one InstallFailure::signature. A row therefore also covers what the
    // caller of verify sees.
    void expectFailure(BundleCheckFailure failure) const
    {
        const auto result = check();
        // error() may only be read when there is no value, so an unexpected success has to stop
        // here.
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(toRaw(result.error()), toRaw(failure));
        EXPECT_EQ(BundleSignature::verify(m_bundle, m_requirement).error(), InstallFailure::signature);
    }

    QTemporaryDir m_folder;
    QString m_bundle;
    // Every sample has its own key, and the requirement takes its public half from it.
    TestSigningKey m_key;
    // Rows may alter this as well as the bundle: clearing the public key, or cutting one byte from
    // it, must both end in noKey.
    BundleSignature::Requirement m_requirement;
};

TEST(BundleSignatureTest, SignedBundleVerifiesWithItsKey)
{
    SampleBundle bundle;
    bundle.sign();
    EXPECT_TRUE(bundle.check().has_value());
    EXPECT_TRUE(BundleSignature::verify(bundle.m_bundle, bundle.m_requirement).has_value());
    // The list leaves out only itself and its signature; its folder is listed.
    const auto list = BundleFileList::parse(readAll(bundle.at(BundleFileList::listPath)));
    ASSERT_TRUE(list.has_value());
    QList<QByteArray> paths;
    for (const BundleEntry& entry : list->entries) {
        paths.append(entry.path);
    }
    // The order is by bytes, so the capital C of Contents comes before bin, and lib/libcue.so
    // before the longer lib/libcue.so.1. BundleFiles and its signature are absent although both
    // are on disk.
    EXPECT_EQ(paths,
        (QList<QByteArray>{"Contents", "Contents/Info.plist", "Contents/_CodeSignature", "bin", "bin/stelvane", "lib",
            "lib/libcue.so", "lib/libcue.so.1", "share", "share/applications",
            "share/applications/stelvane desktop entry"}));
}

TEST(BundleSignatureTest, EveryChangeAfterSigningFailsTheCheck)
{
    // Declared ahead of the table because one row's lambda refers to it.
    const TestSigningKey otherKey;
    // The expected reason depends on the kind of change. Setting bin/stelvane to 0700 only departs
    // from the list and gives contentsDiffer, while 0775 lets the group write and gives
    // forbiddenItem, although that mode differs from the list too.
    const struct {
        const char* name;
        std::function<void(SampleBundle&)> change;
        BundleCheckFailure failure;
    } rows[] = {
        {"one changed byte", [](SampleBundle& t) { ASSERT_TRUE(writeFile(t.at("lib/libcue.so.1"), "librarY")); },
            BundleCheckFailure::digestDiffers},
        {"an added file", [](SampleBundle& t) { ASSERT_TRUE(writeFile(t.at("lib/extra.so"), "")); },
            BundleCheckFailure::contentsDiffer},
        {"an added empty folder", [](SampleBundle& t) { ASSERT_TRUE(QDir().mkpath(t.at("share/new"))); },
            BundleCheckFailure::contentsDiffer},
        {"a file beside the signature",
            [](SampleBundle& t) { ASSERT_TRUE(writeFile(t.at("Contents/_CodeSignature/extra"), "")); },
            BundleCheckFailure::contentsDiffer},
        {"a removed file", [](SampleBundle& t) { ASSERT_TRUE(QFile::remove(t.at("Contents/Info.plist"))); },
            BundleCheckFailure::contentsDiffer},
        {"a changed mode", [](SampleBundle& t) { ASSERT_TRUE(chmodPath(t.at("bin/stelvane"), 0700)); },
            BundleCheckFailure::contentsDiffer},
        // Whatever the list says, nothing another account could write is accepted: not a listed
        // item, not the bundle's own folder, not the two files the list leaves out.
        {"top folder opened after signing 0777", [](SampleBundle& t) { ASSERT_TRUE(chmodPath(t.m_bundle, 0777)); },
            BundleCheckFailure::forbiddenItem},
        {"top folder opened after signing 0775", [](SampleBundle& t) { ASSERT_TRUE(chmodPath(t.m_bundle, 0775)); },
            BundleCheckFailure::forbiddenItem},
        {"top folder opened after signing 0757", [](SampleBundle& t) { ASSERT_TRUE(chmodPath(t.m_bundle, 0757)); },
            BundleCheckFailure::forbiddenItem},
        {"a file opened to the group", [](SampleBundle& t) { ASSERT_TRUE(chmodPath(t.at("bin/stelvane"), 0775)); },
            BundleCheckFailure::forbiddenItem},
        {"a folder opened to others", [](SampleBundle& t) { ASSERT_TRUE(chmodPath(t.at("lib"), 0757)); },
            BundleCheckFailure::forbiddenItem},
        {"the list opened to others",
            [](SampleBundle& t) { ASSERT_TRUE(chmodPath(t.at(BundleFileList::listPath), 0646)); },
            BundleCheckFailure::forbiddenItem},
        {"the signature opened to the group",
            [](SampleBundle& t) { ASSERT_TRUE(chmodPath(t.at(BundleFileList::signaturePath), 0664)); },
            BundleCheckFailure::forbiddenItem},
        {"the signature swapped for a folder",
            [](SampleBundle& t) {
                // The path still exists afterwards but is no longer a regular file, which gives
                // forbiddenItem, whereas removing the signature altogether gives unreadable.
                ASSERT_TRUE(QFile::remove(t.at(BundleFileList::signaturePath)));
                ASSERT_TRUE(QDir().mkpath(t.at(BundleFileList::signaturePath)));
            },
            BundleCheckFailure::forbiddenItem},
        {"a changed link target",
            [](SampleBundle& t) {
                // The new target lies inside the bundle, so the failure is the difference from the
                // list and not an escaping link.
                ASSERT_TRUE(QFile::remove(t.at("lib/libcue.so")));
                ASSERT_TRUE(QFile::link(QStringLiteral("../bin/stelvane"), t.at("lib/libcue.so")));
            },
            BundleCheckFailure::contentsDiffer},
        {"a file swapped for a link to it",
            [](SampleBundle& t) {
                // Reading lib/libcue.so.1 still gives the same bytes through the link. The check
                // has to notice the changed type, and share/moved is an unlisted item besides.
                ASSERT_TRUE(QFile::rename(t.at("lib/libcue.so.1"), t.at("share/moved")));
                ASSERT_TRUE(QFile::link(QStringLiteral("../share/moved"), t.at("lib/libcue.so.1")));
            },
            BundleCheckFailure::contentsDiffer},
        {"a setuid bit", [](SampleBundle& t) { ASSERT_TRUE(chmodPath(t.at("bin/stelvane"), 04755)); },
            BundleCheckFailure::forbiddenItem},
        {"a sticky folder", [](SampleBundle& t) { ASSERT_TRUE(chmodPath(t.at("share"), 01755)); },
            BundleCheckFailure::forbiddenItem},
        {"a pipe",
            [](SampleBundle& t) { ASSERT_EQ(::mkfifo(QFile::encodeName(t.at("share/pipe")).constData(), 0644), 0); },
            BundleCheckFailure::forbiddenItem},
        {"a list signed by another key",
            [&otherKey](SampleBundle& t) {
                // The list keeps its bytes and still describes the bundle, so only the key behind
                // the signature is wrong.
                ASSERT_TRUE(writeFile(
                    t.at(BundleFileList::signaturePath), otherKey.sign(readAll(t.at(BundleFileList::listPath)))));
            },
            BundleCheckFailure::badSignature},
        {"a list changed after signing",
            [](SampleBundle& t) {
                // The altered list no longer fits its signature, and badSignature shows that this
                // is reported before the changed modes are compared with the disk.
                QByteArray list = readAll(t.at(BundleFileList::listPath));
                list.replace("0755", "0775");
                ASSERT_TRUE(writeFile(t.at(BundleFileList::listPath), list));
            },
            BundleCheckFailure::badSignature},
        {"no signature", [](SampleBundle& t) { ASSERT_TRUE(QFile::remove(t.at(BundleFileList::signaturePath))); },
            BundleCheckFailure::unreadable},
        {"another team",
            [](SampleBundle& t) {
                // The bundle is signed again with the right key, so the signature holds and only
                // the team name differs from the requirement.
                t.signWith(t.m_key, QStringLiteral("ZZ9PLURAL9"), t.m_requirement.bundleIdentifier);
            },
            BundleCheckFailure::wrongTeam},
        {"another identifier",
            [](SampleBundle& t) {
                t.signWith(t.m_key, t.m_requirement.teamIdentifier, QStringLiteral("global.orrowin.stelvane.other"));
            },
            BundleCheckFailure::wrongIdentifier},
        {"a list whose bytes are not canonical",
            [](SampleBundle& t) {
                // The sample is already signed, so its _CodeSignature folder is in this list.
                // Writing 755 for 0755 means the same mode, but the bytes are not the ones toBytes
                // gives, and the correct signature lets the check get as far as the form.
                QByteArray list = t.currentList().toBytes();
                list.replace("\tfile\t0755\t", "\tfile\t755\t");
                t.writeSignedList(list);
            },
            BundleCheckFailure::malformedList},
        {"no key configured", [](SampleBundle& t) { t.m_requirement.publicKey.clear(); }, BundleCheckFailure::noKey},
        {"a key of the wrong size", [](SampleBundle& t) { t.m_requirement.publicKey.chop(1); },
            BundleCheckFailure::noKey},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SampleBundle bundle;
        bundle.sign();
        // Shows that the bundle passes beforehand, so the failure that follows comes from the
        // row's change.
        ASSERT_TRUE(bundle.check().has_value());
        // A failed ASSERT inside the lambda leaves only the lambda, so expectFailure still runs
        // afterwards.
        row.change(bundle);
        bundle.expectFailure(row.failure);
    }
}

TEST(BundleSignatureTest, SignerRefusesWhatOthersCouldWrite)
{
    // The rows cover the three places such a mode can occur: the top folder, which has no entry in
    // the list, a listed file, and a nested folder.
    const struct {
        const char* name;
        const char* item; // nullptr for the bundle's own folder
        mode_t mode;
    } rows[] = {
        {"the bundle's folder", nullptr, 0777},
        {"a file", "lib/libcue.so.1", 0664},
        {"a folder", "share/applications", 0757},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SampleBundle bundle;
        ASSERT_TRUE(chmodPath(row.item ? bundle.at(row.item) : bundle.m_bundle, row.mode));
        const auto& requirement = bundle.m_requirement;
        EXPECT_FALSE(BundleSignature::sign(
            bundle.m_bundle, bundle.m_key.get(), requirement.teamIdentifier, requirement.bundleIdentifier)
                .has_value());
        // A refusal must also leave no signature behind that a later check could find.
        EXPECT_FALSE(QFile::exists(bundle.at(BundleFileList::signaturePath)));
    }
}

TEST(BundleSignatureTest, SignedLinksMustStayInside)
{
    // Targets are followed link by link and not just shortened as text. In the row with root,
    // ../root/.. from share would shorten to the bundle's own folder, but root points to that
    // folder, so the last step leaves it. In the second row lib/up leads to the top folder, so
    // share/c ends at bin. The loop never reaches an end and counts as escaping.
    const struct {
        const char* name;
        std::vector<std::pair<const char*, const char*>> links; // path, target
        bool inside;
    } rows[] = {
        {"sibling and parent inside", {{"lib/a", "libcue.so.1"}, {"share/b", "../bin/stelvane"}}, true},
        {"through a listed link", {{"lib/up", ".."}, {"share/c", "../lib/up/bin"}}, true},
        {"escaping with ../..", {{"lib/out", "../../outside"}}, false},
        {"absolute", {{"lib/abs", "/etc/passwd"}}, false},
        {"escaping through a link to the root", {{"root", "."}, {"share/d", "../root/.."}}, false},
        {"a loop", {{"lib/x", "y"}, {"lib/y", "x/z"}}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SampleBundle bundle;
        for (const auto& [path, target] : row.links) {
            ASSERT_TRUE(QFile::link(QString::fromUtf8(target), bundle.at(path)));
        }
        // The signer refuses such a bundle, so the list is also made and signed by hand.
        const auto& requirement = bundle.m_requirement;
        // Signer and check must judge the links alike, so each row is put to the signer here and
        // to the check further down.
        EXPECT_EQ(BundleSignature::sign(
                      bundle.m_bundle, bundle.m_key.get(), requirement.teamIdentifier, requirement.bundleIdentifier)
                      .has_value(),
            row.inside);
        // Needed before currentList runs, since a refused signing may not have made the folder.
        // Without it writeSignedList would add a folder that the list lacks, and the check could
        // fail with contentsDiffer instead of the expected reason.
        ASSERT_TRUE(QDir().mkpath(bundle.at("Contents/_CodeSignature")));
        bundle.writeSignedList(bundle.currentList().toBytes());
        if (row.inside) {
            EXPECT_TRUE(bundle.check().has_value());
        } else {
            // The list is correctly signed and matches the disk, so only the links are left to
            // fail the check.
            bundle.expectFailure(BundleCheckFailure::linkEscapes);
        }
    }
}

TEST(BundleFileListTest, ParsesOnlyTheCanonicalForm)
{
    // A SHA-256 digest in hexadecimal has this length, and lower case is the accepted form.
    const QByteArray digest(64, 'a');
    const QByteArray header = "stelvane-bundle-files\t1\nteam\tT7Q4ZW2R9X\nidentifier\tglobal.orrowin.stelvane.mac\n";
    // The type decides the fourth field: a file has its digest, a link its target, and a folder
    // nothing. Modes have four digits, and paths rise in byte order, with Contents ahead of bin.
    const QByteArray body = "Contents\tdir\t0755\nbin\tdir\t0755\nbin/stelvane\tfile\t0755\t" + digest
        + "\nlib\tdir\t0700\nlib/l\tlink\t0777\t../bin/stelvane\n";
    const auto canonical = BundleFileList::parse(header + body);
    ASSERT_TRUE(canonical.has_value());
    EXPECT_EQ(canonical->entries.size(), 5u);
    EXPECT_EQ(canonical->entries[4].target, "../bin/stelvane");
    // Writing the parsed list must give back the very bytes that were read, so a list has one form
    // and its signature covers one spelling.
    EXPECT_EQ(canonical->toBytes(), header + body);
    EXPECT_TRUE(BundleFileList::parse(header).has_value()) << "an empty bundle";

    // Rows that start from the valid text spoil it in a single way, and the others add a faulty
    // line to the header or alter the header itself. For example, chopped(1) takes away only the
    // final line break, and the short digest has 62 characters instead of 64.
    const struct {
        const char* name;
        QByteArray bytes;
    } rows[] = {
        {"no final line break", (header + body).chopped(1)},
        {"CR LF line ends", QByteArray(header + body).replace("\n", "\r\n")},
        {"another format version", QByteArray(header + body).replace("files\t1", "files\t2")},
        {"header out of order",
            "stelvane-bundle-files\t1\nidentifier\tglobal.orrowin.stelvane.mac\nteam\tT7Q4ZW2R9X\n" + body},
        {"space for tab", QByteArray(header + body).replace("team\t", "team ")},
        {"unsorted", header + "bin\tdir\t0755\nContents\tdir\t0755\n"},
        {"duplicate", header + "bin\tdir\t0755\nbin\tdir\t0755\n"},
        {"dot component", header + "bin/./x\tdir\t0755\n"},
        {"dot-dot component", header + "bin/../x\tdir\t0755\n"},
        {"empty component", header + "bin//x\tdir\t0755\n"},
        {"absolute path", header + "/bin\tdir\t0755\n"},
        {"trailing slash", header + "bin/\tdir\t0755\n"},
        {"backslash separator is a name, but a control character is not", header + "b\x01n\tdir\t0755\n"},
        {"invalid UTF-8", header + "b\xff\tdir\t0755\n"},
        {"setuid mode", header + "bin\tdir\t4755\n"},
        {"three-digit mode", header + "bin\tdir\t755\n"},
        {"upper-case digest", header + "f\tfile\t0644\t" + QByteArray(64, 'A') + "\n"},
        {"short digest", header + "f\tfile\t0644\t" + QByteArray(62, 'a') + "\n"},
        {"digest on a folder", header + "f\tdir\t0755\t" + digest + "\n"},
        {"link without target", header + "l\tlink\t0777\n"},
        {"unknown type", header + "p\tpipe\t0644\n"},
        {"the list itself listed", header + "Contents/_CodeSignature/BundleFiles\tfile\t0644\t" + digest + "\n"},
        {"an empty line", header + "\n"},
        {"identifier with a space", "stelvane-bundle-files\t1\nteam\tT7Q4ZW2R9X\nidentifier\ta b\n"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(BundleFileList::parse(row.bytes).has_value());
    }
}

} // namespace
} // namespace stelvane
