#pragma once

#include <QString>

#include <optional>

namespace stelvane {

class LocaleFormat;
struct PostureSession;

// The words of every notification, kept apart from posting so they can be read in one place.
namespace NotificationTexts {

inline const QString title = QStringLiteral("Stelvane");

// Posture nudge, by how long the head has been down (seconds) and the session's good share.
QString postureSubtitle(double poorStreakSeconds);
QString postureBody(std::optional<double> goodRatio, double poorStreakSeconds);

// Movement-break nudge, by the number of break prompts so far and the monitored seconds.
QString breakSubtitle(double monitoredSeconds);
QString breakBody(int breakPromptCount);

inline const QString disconnectedSubtitle = QStringLiteral("Session ended");
inline const QString disconnectedBody
    = QStringLiteral("Your headset disconnected, so Stelvane ended your session. Start a new one when it's back on.");

// The session's good share in whole percent, rounded half away from zero and not clamped;
// 0 when the share is not a number.
int summaryScore(const PostureSession& session);
QString summaryHeadline(const PostureSession& session);
// Two lines: the score, then the peak neck load in the locale's unit and the nudges.
QString summaryDetail(const PostureSession& session, const LocaleFormat& locale);

inline const QString dailySubtitle = QStringLiteral("Ready to sit tall?");
inline const QString dailyBody = QStringLiteral(
    "Pop your headset on and start a session — Stelvane will keep an eye on your posture while you work.");

inline const QString streakSubtitle = QStringLiteral("Your streak is waiting");
QString streakBody(int streakDays);

QString updateFailedSubtitle(const QString& version);
inline const QString updateFailedBody
    = QStringLiteral("It couldn't install by itself. Open Stelvane and choose Download & Install.");

} // namespace NotificationTexts

} // namespace stelvane
