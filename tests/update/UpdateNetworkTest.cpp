#include "app/update/UpdateNetwork.h"
#include "app/update/UpdateManifest.h"
#include "app/update/UpdateSession.h"
#include "tests/support/AnswerOf.h"
#include "tests/support/TestAuthority.h"
#include "tests/support/TestHttpsServer.h"

#include <QThread>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace stelvane {

// GoogleTest finds this through the error's own namespace when a comparison fails. Inside the
// unnamed namespace below, that lookup would miss it and the failure message would lose the
// description.
void PrintTo(const UpdateNetworkError& error, std::ostream* out)
{
    *out << describe(error).toStdString();
}

namespace {

using namespace std::chrono_literals;
using test::TestAuthority;
using test::TestHttpsServer;
using test::TestResponse;
using UpdateNetwork::ManifestBytes;

// Must equal the path the production code asks for: the tests script their answers under it and
// also compare it with the logged requests.
const QByteArray manifestPath = "/downloads/stelvane.json";

// How long a test waits for an answer; generous, since the machine may be loaded.
constexpr int networkAnswerWaitMs = 60'000;

class UpdateNetworkTest : public ::testing::Test {
protected:
    // The order matters: the server needs the authority's configuration, and the endpoint needs
    // the port of a server that already listens. A failed ASSERT here keeps the test body from
    // running with a half-built fixture.
    void SetUp() override
    {
        auto authority = TestAuthority::make();
        ASSERT_TRUE(authority.has_value());
        m_authority = std::move(*authority);
        m_server = std::make_unique<TestHttpsServer>(m_authority.serverConfiguration());
        ASSERT_TRUE(m_server->listen()) << m_server->errorString().toStdString();
        m_endpoint = UpdateEndpoint{QStringLiteral("127.0.0.1"), m_server->port()};
    }

    // Starts from the production options and replaces just the two time limits. The 30 s defaults
    // lie below the 60 s that a test waits, so a stuck transfer reports its own time-out before
    // the test gives up on it.
    UpdateSessionOptions options(std::chrono::milliseconds idle = 30s, std::chrono::milliseconds deadline = 30s) const
    {
        UpdateSessionOptions result
            = UpdateNetwork::manifestSessionOptions(m_authority.clientConfiguration(), m_endpoint);
        result.idleTimeout = idle;
        result.deadline = deadline;
        return result;
    }

    // Takes the session from the caller, so that a test can change its options or fetch twice
    // through it. If no answer comes in time, the result is UnknownNetworkError, which no test
    // here expects, so silence cannot pass for an expected failure.
    static ManifestBytes fetch(UpdateSession& session)
    {
        const auto answer = test::answerOf<ManifestBytes>(
            [&](QObject* context, std::function<void(ManifestBytes)> done) {
                UpdateNetwork::fetchManifest(session, context, std::move(done));
            },
            networkAnswerWaitMs);
        return answer.value_or(
            std::unexpected(TransportError{QNetworkReply::UnknownNetworkError, QStringLiteral("no answer")}));
    }

    // Makes a new session for the one fetch, so that no session state passes from one table row to
    // the next.
    ManifestBytes fetch() const
    {
        UpdateSession session(options());
        return fetch(session);
    }

    QByteArray url(const char* path) const
    {
        return "https://127.0.0.1:" + QByteArray::number(m_server->port()) + path;
    }

    // Covers the server's whole log, not the latest fetch; a test that loops over rows has to cut
    // off the earlier requests itself.
    QList<QByteArray> requestedPaths() const
    {
        QList<QByteArray> paths;
        for (const auto& request : m_server->requests()) {
            paths.append(request.path);
        }
        return paths;
    }

    TestAuthority m_authority;
    std::unique_ptr<TestHttpsServer> m_server;
    UpdateEndpoint m_endpoint;
};

TEST_F(UpdateNetworkTest, LimitsTheManifestSize)
{
    struct Row {
        const char* name;
        qsizetype size;
        bool declared;
        // Empty when the body must come back whole, otherwise the exact error.
        std::optional<UpdateNetworkError> expected;
    };
    // The limit is inclusive: 65,536 bytes pass and 65,537 fail. The error shows which check
    // caught the excess: a declared size is refused as a bad response, while an undeclared one is
    // found out during reading and gives tooLarge.
    const Row rows[] = {
        {"65,536 declared and sent is returned whole", 65'536, true, std::nullopt},
        {"65,536 undeclared is returned whole", 65'536, false, std::nullopt},
        {"an empty body is returned", 0, true, std::nullopt},
        {"65,537 declared fails before reading", 65'537, true, URLError::badServerResponse},
        {"65,537 undeclared fails while reading", 65'537, false, InstallFailure::tooLarge},
        {"a megabyte undeclared fails while reading", 1 << 20, false, InstallFailure::tooLarge},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        QByteArray body(row.size, 'm');
        // The different last byte shows that the true end of the body arrived. The row of size 0
        // has no last byte, and back() must not be called on an empty array.
        if (!body.isEmpty()) {
            body.back() = 'z';
        }
        m_server->serve(manifestPath, TestResponse{200, body, row.declared, {}, std::nullopt});
        const ManifestBytes result = fetch();
        if (row.expected) {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), *row.expected);
        } else {
            ASSERT_TRUE(result.has_value()) << describe(result.error()).toStdString();
            EXPECT_EQ(*result, body);
        }
    }
}

TEST_F(UpdateNetworkTest, RefusesEveryStatusButOK)
{
    // 206 is a success status too, yet a partial body is no manifest, so testing for the 2xx range
    // would not be enough. The 401 carries a challenge and must still end as a plain bad response.
    const std::pair<int, test::HeaderList> statuses[] = {
        {304, {}},
        {404, {}},
        {500, {}},
        {206, {}},
        {401, {{"WWW-Authenticate", R"(Basic realm="updates")"}}},
    };
    for (const auto& [status, headers] : statuses) {
        SCOPED_TRACE(status);
        // A 304 response has no body in HTTP, so it is served with an empty one.
        m_server->serve(manifestPath, TestResponse{status, status == 304 ? "" : "{}", true, headers, std::nullopt});
        const ManifestBytes result = fetch();
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), UpdateNetworkError(URLError::badServerResponse));
    }
}

TEST_F(UpdateNetworkTest, FollowsRedirectsOnlyToTheUpdateHost)
{
    const QByteArray port = QByteArray::number(m_server->port());
    struct Row {
        const char* name;
        QByteArray location;
        bool followed;
    };
    // The refused rows each change one thing: port, host name, scheme, user name, or a space that
    // makes the address invalid. The localhost row uses the server's own port, so a redirect
    // followed by mistake could show up in the log.
    const Row rows[] = {
        {"another path on the host", url("/releases/latest.json"), true},
        {"a relative path", "/releases/latest.json", true},
        {"the host on another port", "https://127.0.0.1:443/releases/latest.json", false},
        {"another host", "https://localhost:" + port + "/releases/latest.json", false},
        {"plain http on the host", "http://127.0.0.1:" + port + "/releases/latest.json", false},
        {"a user name", "https://user@127.0.0.1:" + port + "/releases/latest.json", false},
        {"no URL at all", "https://127.0.0.1:" + port + "/a b", false},
    };
    m_server->serve("/releases/latest.json", TestResponse{200, R"({"version":"2"})", true, {}, std::nullopt});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The log grows over the rows, so its length is noted before the fetch. The first two rows
        // are followed and log two requests each; the third row therefore starts at 4 and looks
        // only at what comes after.
        const qsizetype before = m_server->requests().size();
        m_server->serve(manifestPath, TestResponse::redirect(302, row.location));
        const ManifestBytes result = fetch();
        const QList<QByteArray> paths = requestedPaths().mid(before);
        if (row.followed) {
            ASSERT_TRUE(result.has_value()) << describe(result.error()).toStdString();
            EXPECT_EQ(*result, R"({"version":"2"})");
            EXPECT_EQ(paths, (QList<QByteArray>{manifestPath, "/releases/latest.json"}));
        } else {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error(), UpdateNetworkError(URLError::badServerResponse));
            EXPECT_EQ(paths, QList<QByteArray>{manifestPath});
        }
    }
}

TEST_F(UpdateNetworkTest, StopsFollowingAfterTheHopLimit)
{
    // The path redirects to itself, so only the hop limit can end the fetch.
    m_server->serve(manifestPath, TestResponse::redirect(307, manifestPath));
    UpdateSessionOptions limited = options();
    limited.maxRedirects = 3;
    UpdateSession session(limited);
    const ManifestBytes result = fetch(session);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), UpdateNetworkError(URLError::badServerResponse));
    // The first request plus three followed redirects make four; the fourth redirect is answered
    // with the error instead of another request.
    EXPECT_EQ(m_server->requests().size(), 4);
}

TEST_F(UpdateNetworkTest, SendsTheTwoHeadersAndNeverACookie)
{
    // Cookies are offered both on the redirect and on the final answer, so a kept one could return
    // within the same fetch or in the next.
    TestResponse redirect = TestResponse::redirect(302, "/releases/latest.json");
    redirect.headers.append(std::pair<QByteArray, QByteArray>("Set-Cookie", "visitor=1; Path=/"));
    m_server->serve(manifestPath, redirect);
    m_server->serve("/releases/latest.json",
        TestResponse{200, "{}", true, {{"Set-Cookie", "visitor=2; Path=/; Max-Age=3600"}}, std::nullopt});

    // Both fetches share one session, since a new one would hide a cookie kept between them. The
    // second cookie lives for an hour, so it would still be valid. Two fetches of two requests
    // give the four checked below, redirected ones included.
    UpdateSession session(options());
    ASSERT_TRUE(fetch(session).has_value());
    ASSERT_TRUE(fetch(session).has_value());

    ASSERT_EQ(m_server->requests().size(), 4);
    for (const auto& request : m_server->requests()) {
        SCOPED_TRACE(request.path.toStdString());
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.header("User-Agent"), "Stelvane");
        EXPECT_EQ(request.header("Accept-Language"), "en");
        EXPECT_FALSE(request.hasHeader("Cookie"));
        EXPECT_FALSE(request.hasHeader("Authorization"));
    }
}

TEST_F(UpdateNetworkTest, AStalledServerTimesOut)
{
    struct Row {
        const char* name;
        std::chrono::milliseconds idle;
        std::chrono::milliseconds deadline;
    };
    // Both limits end in the same error code, so each row sets the other limit to 60 s, and the
    // short one is what has to fire.
    const Row rows[] = {
        {"idle time-out", 200ms, 60s},
        {"whole-transfer deadline", 60s, 300ms},
    };
    m_server->serve(manifestPath, TestResponse{200, QByteArray(100, 'x'), true, {}, 10});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        UpdateSession session(options(row.idle, row.deadline));
        const ManifestBytes result = fetch(session);
        ASSERT_FALSE(result.has_value());
        // The error holds one of several types; get_if gives null for another type, and the ASSERT
        // then prints what came instead.
        const auto* transport = std::get_if<TransportError>(&result.error());
        ASSERT_NE(transport, nullptr) << describe(result.error()).toStdString();
        EXPECT_EQ(transport->code, QNetworkReply::TimeoutError);
    }
}

TEST_F(UpdateNetworkTest, AnUntrustedServerFailsWithATlsError)
{
    // A second authority signs for the impostor, while the client is configured with the
    // fixture's. Only the port is changed, so the host stays the expected one and trust is what
    // differs.
    const auto stranger = TestAuthority::make();
    ASSERT_TRUE(stranger.has_value());
    TestHttpsServer impostor(stranger->serverConfiguration());
    ASSERT_TRUE(impostor.listen());
    impostor.serve(manifestPath, TestResponse{200, "{}", true, {}, std::nullopt});

    UpdateSessionOptions trustingOurs = options();
    trustingOurs.endpoint.port = impostor.port();
    UpdateSession session(trustingOurs);
    const ManifestBytes result = fetch(session);
    ASSERT_FALSE(result.has_value());
    const auto* transport = std::get_if<TransportError>(&result.error());
    ASSERT_NE(transport, nullptr) << describe(result.error()).toStdString();
    EXPECT_EQ(transport->code, QNetworkReply::SslHandshakeFailedError);
    // The handshake comes before any HTTP, so a refused certificate means that no request was
    // sent.
    EXPECT_TRUE(impostor.requests().isEmpty());
}

// The download keeps its session on a worker thread.
TEST_F(UpdateNetworkTest, ASessionWorksOnTheThreadThatMadeIt)
{
    m_server->serve(manifestPath, TestResponse{200, R"({"version":"2"})", true, {}, std::nullopt});
    QThread worker;
    worker.start();
    // Has no parent, because Qt does not move an object that has one to another thread. It owns
    // the session, so both live and die on the worker.
    auto* anchor = new QObject;
    anchor->moveToThread(&worker);
    const UpdateSessionOptions sessionOptions = options();
    QObject receiver;
    std::optional<ManifestBytes> answer;
    QThread* answeredOn = nullptr;
    // Queued to the worker, as the anchor lives there. The references to locals hold because the
    // test waits for the thread to end before it returns.
    QMetaObject::invokeMethod(anchor, [&, anchor] {
        auto* session = new UpdateSession(sessionOptions, anchor);
        UpdateNetwork::fetchManifest(*session, anchor, [&](ManifestBytes bytes) {
            answeredOn = QThread::currentThread();
            // The answer is handed over to the test's thread, which alone writes and polls it.
            // answeredOn is written on the worker and read only after wait().
            QMetaObject::invokeMethod(&receiver, [&answer, bytes] { answer = bytes; });
        });
    });
    // An EXPECT, not an ASSERT: returning here would skip the clean-up and destroy a QThread that
    // still runs, which is fatal in Qt. The ASSERT follows once the worker has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return answer.has_value(); }, networkAnswerWaitMs));
    // The anchor and its session must be deleted on their own thread while its event loop still
    // runs, so this blocks until that is done and comes before quit().
    QMetaObject::invokeMethod(anchor, [anchor] { delete anchor; }, Qt::BlockingQueuedConnection);
    worker.quit();
    worker.wait();
    ASSERT_TRUE(answer.has_value());
    ASSERT_TRUE(answer->has_value()) << describe(answer->error()).toStdString();
    EXPECT_EQ(**answer, R"({"version":"2"})");
    EXPECT_EQ(answeredOn, &worker);
}

TEST_F(UpdateNetworkTest, RequestsOnlyHttps)
{
    UpdateSession session(options());
    const auto answer = test::answerOf<UpdateNetworkError>(
        [&](QObject* context, std::function<void(UpdateNetworkError)> done) {
            // The signal is connected after get() returns, so even an immediate refusal has to be
            // reported later for this test to see it. A transfer without an error becomes an empty
            // TransportError, which does not match badURL.
            UpdateTransfer* transfer
                = session.get(QUrl(QStringLiteral("http://127.0.0.1:%1/a").arg(m_server->port())), context);
            QObject::connect(transfer, &UpdateTransfer::finished, context,
                [transfer, done] { done(transfer->error().value_or(TransportError{})); });
        },
        networkAnswerWaitMs);
    EXPECT_EQ(answer, UpdateNetworkError(URLError::badURL));

    // Without a host no valid address can be formed, and the fetch has to report that through its
    // callback like other errors.
    UpdateSessionOptions nowhere = options();
    nowhere.endpoint.host.clear();
    UpdateSession unformed(nowhere);
    const ManifestBytes result = fetch(unformed);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), UpdateNetworkError(URLError::badURL));
    EXPECT_TRUE(m_server->requests().isEmpty());
}

} // namespace
} // namespace stelvane
