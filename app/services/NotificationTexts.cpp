/*
 * Builds the notification wording that varies with its inputs: a duration, ratio, count or session
 * picks one of a few fixed phrases, and any figure is joined to it as text. The functions keep no
 * changing state and can be called in any order. Both summary texts take their score from one
 * function, so the headline's phrase and the percentage in the detail agree for the same session.
 */
#include "app/services/NotificationTexts.h"

#include "app/model/DurationFormat.h"
#include "app/model/PostureSession.h"
#include "shared/PostureFormat.h"

#include <array>
#include <cstdlib>

namespace stelvane::NotificationTexts {

QString postureSubtitle(double poorStreakSeconds)
{
    // The same 60-second limit ends the first tier in postureBody, so the two must move together;
    // 59.9 still gives the general line.
    if (poorStreakSeconds >= 60.0) {
        return QStringLiteral("Head down for ") + formatDuration(poorStreakSeconds);
    }
    return QStringLiteral("A small posture check");
}

QString postureBody(std::optional<double> goodRatio, double poorStreakSeconds)
{
    QString body;
    if (poorStreakSeconds < 60.0) {
        body = QStringLiteral("Lift your chin and let your shoulders drop.");
    } else if (poorStreakSeconds < 300.0) {
        body = QStringLiteral("Ease your head back over your shoulders and take one slow breath.");
    } else {
        body
            = QStringLiteral("Time for a proper reset — sit tall, roll your shoulders back, and look up for a moment.");
    }
    // The dereference below is reached only with a percent text, so it relies on
    // qualityPercentValue giving none for an absent ratio. The raw ratio picks the ending, not the
    // figure shown: 0.899 takes the second.
    if (const auto percent = PostureFormat::qualityPercentValue(goodRatio)) {
        body += *goodRatio >= 0.9 ? QStringLiteral(" You're at ") + *percent
                + QStringLiteral(" good posture this session — one lift keeps it there.")
                                  : QStringLiteral(" You're at ") + *percent
                + QStringLiteral(" good posture so far; the next stretch can lift it.");
    }
    return body;
}

QString breakSubtitle(double monitoredSeconds)
{
    if (monitoredSeconds >= 60.0) {
        return formatDuration(monitoredSeconds) + QStringLiteral(" at your desk");
    }
    return QStringLiteral("Time to move");
}

// The prompts cycle through three texts: count 0 gives the first, 2 the third and 3 the first
// again; -4 leaves remainder -1 and so gives the second.
QString breakBody(int breakPromptCount)
{
    static const std::array<QString, 3> bodies{
        QStringLiteral("Stand up, roll your shoulders, and look at something far away for a few seconds."),
        QStringLiteral("A short walk to the kettle counts. The best posture is your next one."),
        QStringLiteral("Reach both arms overhead, breathe out slowly, then settle back in."),
    };
    // |n| mod 3 without negating the lowest int.
    return bodies[static_cast<std::size_t>(std::abs(breakPromptCount % 3))];
}

int summaryScore(const PostureSession& session)
{
    return session.score();
}

QString summaryHeadline(const PostureSession& session)
{
    const int score = summaryScore(session);
    QString phrase;
    // Tested from the top down, so each limit belongs to the band above it: 75 is solid, 74 has
    // room to improve.
    if (score >= 90) {
        phrase = QStringLiteral("Excellent session");
    } else if (score >= 75) {
        phrase = QStringLiteral("Solid session");
    } else if (score >= 55) {
        phrase = QStringLiteral("Room to improve");
    } else {
        phrase = QStringLiteral("A restless session — fresh start next time");
    }
    return phrase + QStringLiteral(" · ") + formatDuration(session.totalDuration());
}

QString summaryDetail(const PostureSession& session, const LocaleFormat& locale)
{
    QString nudges;
    if (session.warningCount == 0) {
        nudges = QStringLiteral("No nudges needed");
    } else {
        nudges = QString::number(session.warningCount) + QStringLiteral(" gentle ")
            + (session.warningCount == 1 ? QStringLiteral("nudge") : QStringLiteral("nudges"));
    }
    // The arg call binds before the joins, so it fills only the first literal; a score of 82 gives
    // "Posture score 82%", the last percent sign being plain text.
    return QStringLiteral("Posture score %1%\n").arg(summaryScore(session)) + QStringLiteral("Peak neck load ")
        + session.estimatedLoadText(locale) + QStringLiteral(" (") + session.addedLoadText(locale)
        + QStringLiteral(" above neutral) · ") + nudges;
}

QString streakBody(int streakDays)
{
    return QStringLiteral("A short session today keeps your %1-day streak going.").arg(streakDays);
}

QString updateFailedSubtitle(const QString& version)
{
    return QStringLiteral("Stelvane ") + version + QStringLiteral(" is ready");
}

} // namespace stelvane::NotificationTexts
