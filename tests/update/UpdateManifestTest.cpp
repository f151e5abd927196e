#include "app/update/UpdateManifest.h"

#include <gtest/gtest.h>

#include <ostream>

namespace stelvane {

void PrintTo(const UpdateManifest& manifest, std::ostream* out)
{
    *out << "{version " << manifest.version.toStdString() << ", url " << manifest.url.toString().toStdString()
         << ", page " << (manifest.page ? manifest.page->toString().toStdString() : "-") << ", notes "
         << (manifest.notes ? manifest.notes->toStdString() : "-") << ", sha256 "
         << (manifest.sha256 ? manifest.sha256->toStdString() : "-") << ", minimum "
         << (manifest.minimumSystemVersion ? manifest.minimumSystemVersion->toStdString() : "-") << "}";
}

void PrintTo(const UpdateEvaluation& evaluation, std::ostream* out)
{
    static const char* const names[] = {"available", "upToDate", "needsNewerSystem", "rejected"};
    *out << names[static_cast<int>(evaluation.kind())] << (evaluation.installable() ? "(installable)" : "");
}

namespace {

const UpdateEndpoint endpoint{QStringLiteral("updates.example.invalid"), 443};

QUrl url(const char* text)
{
    return QUrl(QString::fromUtf8(text), QUrl::StrictMode);
}

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

UpdateManifest manifest(const char* version, const char* imageUrl)
{
    return UpdateManifest{text(version), url(imageUrl), std::nullopt, std::nullopt, std::nullopt, std::nullopt};
}

// --- Decoding ---

struct DecodeCase {
    const char* name;
    QByteArray bytes;
    std::optional<UpdateManifest> expected;
};

TEST(UpdateManifestDecodeTest, ReadsWhatTheRulesAllow)
{
    UpdateManifest full = manifest("2.1.0", "https://updates.example.invalid/Stelvane-2.1.0.tar");
    full.page = url("https://updates.example.invalid/releases/2.1.0");
    full.notes = text("  Faster\ncalibration  ");
    full.sha256 = QString(64, u'a');
    full.minimumSystemVersion = text("12");

    const DecodeCase cases[] = {
        {"required keys only", R"({"version":"1.2","url":"https://h.invalid/a"})",
            manifest("1.2", "https://h.invalid/a")},
        {"every key",
            R"({"version":"2.1.0","url":"https://updates.example.invalid/Stelvane-2.1.0.tar",
             "page":"https://updates.example.invalid/releases/2.1.0","notes":"  Faster\ncalibration  ",
             "sha256":"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa","minimumSystemVersion":"12"})",
            full},
        {"null optional keys are absent",
            R"({"version":"1","url":"https://h.invalid/a","page":null,"notes":null,"sha256":null,"minimumSystemVersion":null})",
            manifest("1", "https://h.invalid/a")},
        {"unknown keys of any type are ignored",
            R"({"extra":[1,{"deep":[[[null]]]},"x"],"url":"https://h.invalid/a","n":1e308,"b":true,"version":"1"})",
            manifest("1", "https://h.invalid/a")},
        {"a relative URL decodes", R"({"version":"1","url":"downloads/a.tar"})", manifest("1", "downloads/a.tar")},
        {"another scheme decodes", R"({"version":"1","url":"ftp://h.invalid/a"})", manifest("1", "ftp://h.invalid/a")},
        {"strings are kept untrimmed", R"({"version":" 1.2 ","url":"https://h.invalid/a"})",
            manifest(" 1.2 ", "https://h.invalid/a")},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.name);
        const auto decoded = UpdateManifest::decode(row.bytes);
        ASSERT_TRUE(decoded.has_value()) << decoded.error().message.toStdString();
        EXPECT_EQ(*decoded, *row.expected);
    }
}

TEST(UpdateManifestDecodeTest, EverythingElseIsUnreadable)
{
    struct Row {
        std::string name;
        QByteArray bytes;
    };
    std::vector<Row> rows = {
        {"empty bytes", ""},
        {"truncated document", R"({"version":"1","url":"https://h.invalid/a")"},
        {"trailing comma", R"({"version":"1","url":"https://h.invalid/a",})"},
        {"text after the object", R"({"version":"1","url":"https://h.invalid/a"} x)"},
        {"a second object after the first", R"({"version":"1","url":"https://h.invalid/a"}{})"},
        {"invalid UTF-8 in a value", "{\"version\":\"1\",\"url\":\"https://h.invalid/a\",\"notes\":\"\xC3\x28\"}"},
        {"invalid UTF-8 in an ignored key", "{\"version\":\"1\",\"url\":\"https://h.invalid/a\",\"\xFF\":1}"},
        {"a lone continuation byte", "{\"version\":\"1\x80\",\"url\":\"https://h.invalid/a\"}"},
        {"top-level array", R"([{"version":"1","url":"https://h.invalid/a"}])"},
        {"top-level string", R"("1")"},
        {"top-level number", "1"},
        {"top-level null", "null"},
        {"empty object", "{}"},
        {"Version in place of version", R"({"Version":"1","url":"https://h.invalid/a"})"},
        {"url forms no URL: empty", R"({"version":"1","url":""})"},
        {"url forms no URL: a space inside", R"({"version":"1","url":"https://h.invalid/a b"})"},
        {"page forms no URL: empty", R"({"version":"1","url":"https://h.invalid/a","page":""})"},
        {"page forms no URL: a space inside",
            R"({"version":"1","url":"https://h.invalid/a","page":"https://h .invalid/"})"},
    };
    const std::pair<const char*, const char*> wrongTypes[] = {
        {"missing", nullptr},
        {"null", "null"},
        {"a number", "1"},
        {"a boolean", "true"},
        {"an array", "[]"},
        {"an object", "{}"},
    };
    for (const auto& [what, value] : wrongTypes) {
        const QByteArray version = value ? QByteArray(R"("version":)") + value + "," : QByteArray();
        const QByteArray urlKey = value ? QByteArray(R"(,"url":)") + value : QByteArray();
        rows.push_back({std::string("version ") + what, "{" + version + R"("url":"https://h.invalid/a"})"});
        rows.push_back({std::string("url ") + what, QByteArray(R"({"version":"1")") + urlKey + "}"});
    }
    for (const char* key : {"page", "notes", "sha256", "minimumSystemVersion"}) {
        for (const char* value : {"1", "false", "[\"x\"]", "{\"x\":\"y\"}"}) {
            rows.push_back({std::string(key) + " holding " + value,
                QByteArray(R"({"version":"1","url":"https://h.invalid/a",")") + key + "\":" + value + "}"});
        }
    }
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(UpdateManifest::decode(row.bytes).has_value());
    }
}

// --- Versions ---

TEST(UpdateManifestVersionTest, ParsesOnlyTheVersionSyntax)
{
    const std::pair<const char*, std::optional<QList<int>>> cases[] = {
        {"1", QList<int>{1}}, {"1.2.3.4", QList<int>{1, 2, 3, 4}}, {"01.2", QList<int>{1, 2}},
        {"999999999.0", QList<int>{999999999, 0}}, {"1.2.3.4.5", std::nullopt}, {"", std::nullopt},
        {"1..2", std::nullopt}, {".1", std::nullopt}, {"1.", std::nullopt}, {"v1", std::nullopt},
        {"1.2-beta", std::nullopt}, {" 1.2", std::nullopt}, {"1.2 ", std::nullopt}, {"+1", std::nullopt},
        {"1234567890", std::nullopt}, {"\xEF\xBC\x91.2", std::nullopt}, // full-width digit one
        {"\xD9\xA1", std::nullopt}, // Arabic-Indic digit one
    };
    for (const auto& [input, expected] : cases) {
        SCOPED_TRACE(input);
        EXPECT_EQ(UpdateManifest::parseVersion(text(input)), expected);
    }
}

TEST(UpdateManifestVersionTest, ComparesComponentsPaddedWithZero)
{
    const std::tuple<const char*, const char*, bool> cases[] = {
        {"1.10", "1.9", true},
        {"1.9", "1.10", false},
        {"1.0", "1", false},
        {"1", "1.0", false},
        {"1.0.1", "1", true},
        {"2", "1.9.9.9", true},
        {"1.2", "1.2", false},
        {"01.2", "1.1", true},
        {"v2", "1", false},
        {"2", "1..0", false},
        {"1.2.3.4.5", "1", false},
        {"999999999", "999999998", true},
    };
    for (const auto& [first, second, newer] : cases) {
        SCOPED_TRACE(std::string(first) + " against " + second);
        EXPECT_EQ(UpdateManifest::isNewer(text(first), text(second)), newer);
    }
}

// --- Trust rule and built-in URLs ---

TEST(UpdateManifestTrustTest, TrustsOnlyHttpsOnTheEndpoint)
{
    const std::pair<const char*, bool> cases[] = {
        {"https://updates.example.invalid/Stelvane-2.tar", true},
        {"https://updates.example.invalid:443/Stelvane-2.tar", true},
        {"https://Updates.EXAMPLE.invalid/a", true},
        {"HTTPS://updates.example.invalid/a?x=1#y", true},
        {"http://updates.example.invalid/a", false},
        {"https://other.example.invalid/a", false},
        {"https://updates.example.invalid.evil.invalid/a", false},
        {"https://updates.example.invalid:8443/a", false},
        {"https://user@updates.example.invalid/a", false},
        {"https://user:secret@updates.example.invalid/a", false},
        {"https://:secret@updates.example.invalid/a", false},
        {"https://@updates.example.invalid/a", false},
        {"/downloads/a.tar", false},
        {"ftp://updates.example.invalid/a", false},
        {"https:///a", false},
    };
    for (const auto& [input, trusted] : cases) {
        SCOPED_TRACE(input);
        EXPECT_EQ(UpdateManifest::isTrustedURL(url(input), endpoint), trusted);
    }
    EXPECT_FALSE(UpdateManifest::isTrustedURL(QUrl(), endpoint));
}

TEST(UpdateManifestTrustTest, BuiltInURLsNameTheEndpointAndPassItsRule)
{
    EXPECT_EQ(UpdateManifest::manifestURL(endpoint), url("https://updates.example.invalid/downloads/stelvane.json"));
    EXPECT_EQ(UpdateManifest::productPageURL(endpoint), url("https://updates.example.invalid/products/stelvane/mac/"));

    const UpdateEndpoint loopback{QStringLiteral("127.0.0.1"), 8443};
    const auto manifestURL = UpdateManifest::manifestURL(loopback);
    ASSERT_TRUE(manifestURL.has_value());
    EXPECT_EQ(*manifestURL, url("https://127.0.0.1:8443/downloads/stelvane.json"));
    EXPECT_TRUE(UpdateManifest::isTrustedURL(*manifestURL, loopback));
    EXPECT_FALSE(UpdateManifest::isTrustedURL(*manifestURL, endpoint));

    // The build names its host or none; a named one forms the built-in addresses.
    const UpdateEndpoint builtIn = UpdateEndpoint::builtIn();
    EXPECT_EQ(builtIn.port, 443);
    EXPECT_EQ(builtIn.host, builtIn.host.toLower());
    const auto builtInURL = UpdateManifest::manifestURL(builtIn);
    ASSERT_EQ(builtInURL.has_value(), builtIn.hasHost());
    if (builtInURL) {
        EXPECT_EQ(builtInURL->port(), -1);
        EXPECT_TRUE(UpdateManifest::isTrustedURL(*builtInURL, builtIn));
    }

    // Without a host there is no address at all, and nothing is trusted.
    const UpdateEndpoint none{QString(), 443};
    EXPECT_EQ(UpdateManifest::manifestURL(none), std::nullopt);
    EXPECT_EQ(UpdateManifest::productPageURL(none), std::nullopt);
    EXPECT_EQ(UpdateManifest::downloadPage(std::nullopt, none), std::nullopt);
    EXPECT_FALSE(UpdateManifest::isTrustedURL(url("https:///downloads/stelvane.json"), none));
    EXPECT_EQ(UpdateManifest::productPageURL(UpdateEndpoint{QStringLiteral("bad host"), 443}), std::nullopt);
}

// --- Evaluation ---

TEST(UpdateManifestEvaluateTest, AppliesTheRulesInOrder)
{
    const char* const trusted = "https://updates.example.invalid/a.tar";
    const QString digest = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");
    auto with = [&](const char* version, const char* imageUrl = nullptr) {
        return manifest(version, imageUrl ? imageUrl : trusted);
    };
    auto withMinimum = [&](const char* minimum) {
        UpdateManifest m = with("2.0");
        m.minimumSystemVersion = text(minimum);
        return m;
    };
    auto withDigest = [&](QString sha256) {
        UpdateManifest m = with("2.0");
        m.sha256 = std::move(sha256);
        return m;
    };
    UpdateManifest everythingButVersion = withDigest(digest);
    everythingButVersion.version = text("2.0-beta");
    UpdateManifest olderWithBadMinimum = with("0.9");
    olderWithBadMinimum.minimumSystemVersion = text("soon");

    struct Row {
        const char* name;
        UpdateManifest manifest;
        const char* current;
        const char* system;
        UpdateEvaluation expected;
    };
    const Row rows[] = {
        {"newer, no digest", with("2.0"), "1.0", "12", UpdateEvaluation::available(false)},
        {"version does not parse, all else valid", everythingButVersion, "1.0", "12", UpdateEvaluation::rejected()},
        {"url over http", with("2.0", "http://updates.example.invalid/a.tar"), "1.0", "12",
            UpdateEvaluation::rejected()},
        {"url on another host", with("2.0", "https://mirror.example.invalid/a.tar"), "1.0", "12",
            UpdateEvaluation::rejected()},
        {"url on port 8443", with("2.0", "https://updates.example.invalid:8443/a.tar"), "1.0", "12",
            UpdateEvaluation::rejected()},
        {"url with a user name", with("2.0", "https://me@updates.example.invalid/a.tar"), "1.0", "12",
            UpdateEvaluation::rejected()},
        {"relative url", with("2.0", "a.tar"), "1.0", "12", UpdateEvaluation::rejected()},
        {"rejected before up to date", with("0.1", "http://updates.example.invalid/a.tar"), "1.0", "12",
            UpdateEvaluation::rejected()},
        {"equal to the running version", with("1.0"), "1.0", "12", UpdateEvaluation::upToDate()},
        {"older than the running version", with("0.9"), "1.0", "12", UpdateEvaluation::upToDate()},
        {"running version does not parse", with("99"), "1.0-dev", "12", UpdateEvaluation::upToDate()},
        {"up to date before the system check", olderWithBadMinimum, "1.0", "12", UpdateEvaluation::upToDate()},
        {"minimum equal to the system", withMinimum("12"), "1.0", "12", UpdateEvaluation::available(false)},
        {"minimum newer than the system", withMinimum("13"), "1.0", "12", UpdateEvaluation::needsNewerSystem()},
        {"minimum 14.0 on 14.0.0", withMinimum("14.0"), "1.0", "14.0.0", UpdateEvaluation::available(false)},
        {"empty minimum", withMinimum(""), "1.0", "12", UpdateEvaluation::needsNewerSystem()},
        {"minimum in words", withMinimum("twelve"), "1.0", "12", UpdateEvaluation::needsNewerSystem()},
        {"system version does not parse", withMinimum("12"), "1.0", "trixie/sid", UpdateEvaluation::available(false)},
        {"digest of 64 lower-case digits", withDigest(digest), "1.0", "12", UpdateEvaluation::available(true)},
        {"digest of 64 upper-case digits", withDigest(digest.toUpper()), "1.0", "12",
            UpdateEvaluation::available(true)},
        {"digest of 63 digits", withDigest(digest.left(63)), "1.0", "12", UpdateEvaluation::available(false)},
        {"digest of 65 digits", withDigest(digest + u'0'), "1.0", "12", UpdateEvaluation::available(false)},
        {"digest with a g", withDigest(digest.left(63) + u'g'), "1.0", "12", UpdateEvaluation::available(false)},
        {"digest with a full-width digit", withDigest(digest.left(63) + QChar(0xFF10)), "1.0", "12",
            UpdateEvaluation::available(false)},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(UpdateManifest::evaluate(row.manifest, text(row.current), text(row.system), endpoint), row.expected);
    }
}

// --- Notes summary ---

TEST(UpdateManifestNotesTest, SummarisesOnOneTrimmedLine)
{
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"  First line  \n\n  second line  ", text("First line     second line")},
        {"a\r\nb\rc\vd\fe", text("a b c d e")},
        {"a\xC2\x85"
         "b\xE2\x80\xA8"
         "c\xE2\x80\xA9"
         "d",
            text("a b c d")},
        {"\t\xC2\xA0 padded \xE3\x80\x80\t", text("padded")},
        {"inner  \t spacing", text("inner  \t spacing")},
        {"\n \r\n  \n", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [notes, expected] : cases) {
        SCOPED_TRACE(notes);
        UpdateManifest m = manifest("1", "https://h.invalid/a");
        m.notes = text(notes);
        EXPECT_EQ(UpdateManifest::notesSummary(m), expected);
    }
    EXPECT_EQ(UpdateManifest::notesSummary(manifest("1", "https://h.invalid/a")), std::nullopt);
}

TEST(UpdateManifestNotesTest, CutsAtTwoHundredUserPerceivedCharacters)
{
    const QString ellipsis = QString(QChar(0x2026));
    const QString accented = text("e\xCC\x81"); // e and a combining acute accent
    const QString flag = text("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"); // two regional indicators
    struct Row {
        const char* name;
        QString notes;
        QString expected;
    };
    const Row rows[] = {
        {"200 kept whole", QString(200, u'x'), QString(200, u'x')},
        {"201 cut to 199 and an ellipsis", QString(201, u'x'), QString(199, u'x') + ellipsis},
        {"200 graphemes of two code points kept", accented.repeated(200), accented.repeated(200)},
        {"201 graphemes of two code points cut", accented.repeated(201), accented.repeated(199) + ellipsis},
        {"flags are one character each", flag.repeated(201), flag.repeated(199) + ellipsis},
        {"counted after joining and trimming", QStringLiteral("  ") + QString(100, u'x') + u'\n' + QString(99, u'y'),
            QString(100, u'x') + u' ' + QString(99, u'y')},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        UpdateManifest m = manifest("1", "https://h.invalid/a");
        m.notes = row.notes;
        EXPECT_EQ(UpdateManifest::notesSummary(m), row.expected);
    }
}

TEST(UpdateManifestNotesTest, NeverCutsACharacterInHalf)
{
    // 197 letters, then the tail: its first two characters are the 198th and 199th, which are
    // kept whole, and everything after them gives way to the ellipsis.
    struct Row {
        const char* name;
        const char* tail;
        const char* kept;
    };
    const Row rows[] = {
        {"flag after an emoji", "\U0001F600\U0001F1E9\U0001F1EA\U0001F1EB\U0001F1F7z",
            "\U0001F600\U0001F1E9\U0001F1EA"},
        {"zero-width-joiner sequences", "a\U0001F469\u200D\U0001F4BB\U0001F468\u200D\U0001F469\u200D\U0001F467z",
            "a\U0001F469\u200D\U0001F4BB"},
        {"skin tones", "a\U0001F44D\U0001F3FD\U0001F44B\U0001F3FFz", "a\U0001F44D\U0001F3FD"},
        {"combining marks", "ae\u0301\u0323o\u0308z", "ae\u0301\u0323"},
        {"conjoining Hangul jamo", "a\u1100\u1161\u11A8\u1112\u1161\u11ABz", "a\u1100\u1161\u11A8"},
        {"precomposed Hangul and a trailing jamo", "a\uAC00\u11A8\uD55C\u11ABz", "a\uAC00\u11A8"},
    };
    const QString letters(197, u'x');
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        UpdateManifest m = manifest("1", "https://h.invalid/a");
        m.notes = letters + text(row.tail);
        EXPECT_EQ(UpdateManifest::notesSummary(m), letters + text(row.kept) + QChar(0x2026));
    }
}

// --- Download page ---

TEST(UpdateManifestDownloadPageTest, FallsBackToTheProductPage)
{
    const QUrl productPage = url("https://updates.example.invalid/products/stelvane/mac/");
    auto withPage = [](const char* page) {
        UpdateManifest m = manifest("2", "https://updates.example.invalid/a.tar");
        if (page) {
            m.page = url(page);
        }
        return m;
    };
    const std::tuple<const char*, std::optional<UpdateManifest>, QUrl> cases[] = {
        {"trusted page", withPage("https://updates.example.invalid/releases/2"),
            url("https://updates.example.invalid/releases/2")},
        {"page on another host", withPage("https://elsewhere.example.invalid/"), productPage},
        {"page over http", withPage("http://updates.example.invalid/releases/2"), productPage},
        {"no page", withPage(nullptr), productPage},
        {"no manifest", std::nullopt, productPage},
    };
    for (const auto& [name, m, expected] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(UpdateManifest::downloadPage(m, endpoint), expected);
    }
}

} // namespace
} // namespace stelvane
