/*
 * Writes short os-release texts to one temporary file and compares what SystemRelease::versionId
 * reads back with the expected version, where std::nullopt stands for a text that yields none.
 */
#include "app/update/SystemRelease.h"

#include "tests/support/TestFiles.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace stelvane {
namespace {

TEST(SystemRelease, ReadsTheVersionIdOfAnOsReleaseFile)
{
    // A broken quote, an empty value and an oversized file give the same std::nullopt as a missing
    // assignment. In the last row the valid line comes first and the text ends 14 bytes past
    // sizeLimit, so reading just the beginning would wrongly answer 12.
    const struct {
        const char* name;
        QByteArray text;
        std::optional<QString> version;
    } rows[] = {
        {"Debian 12",
            "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\nNAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\n"
            "VERSION=\"12 (bookworm)\"\nID=debian\n",
            QStringLiteral("12")},
        {"unquoted", "ID=ubuntu\nVERSION_ID=24.04\n", QStringLiteral("24.04")},
        {"single quotes, taken as written", "VERSION_ID='3.19\\1'\n", QStringLiteral("3.19\\1")},
        {"double quotes lose their escapes", "VERSION_ID=\"4\\\"2\"\n", QStringLiteral("4\"2")},
        {"the later assignment wins", "VERSION_ID=11\nVERSION_ID=12\n", QStringLiteral("12")},
        {"none (a rolling release)", "NAME=\"Arch Linux\"\nID=arch\n", std::nullopt},
        {"empty", "VERSION_ID=\"\"\n", std::nullopt},
        {"open quote", "VERSION_ID=\"12\n", std::nullopt},
        {"text after the quote", "VERSION_ID=\"12\"x\n", std::nullopt},
        {"unquoted space", "VERSION_ID=12 13\n", std::nullopt},
        {"not at the start of the line", "XVERSION_ID=12\n", std::nullopt},
        {"too large", "VERSION_ID=12\n" + QByteArray(SystemRelease::sizeLimit, '#'), std::nullopt},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("os-release"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one path; after a failed write the row would be judged on its
        // predecessor's text.
        ASSERT_TRUE(test::writeFile(path, row.text));
        EXPECT_EQ(SystemRelease::versionId(path), row.version);
    }
    EXPECT_EQ(SystemRelease::versionId(folder.filePath(QStringLiteral("missing"))), std::nullopt);
}

} // namespace
} // namespace stelvane
