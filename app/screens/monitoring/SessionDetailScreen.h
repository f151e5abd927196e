#pragma once

#include "app/foundation/Calendar.h"
#include "app/model/PostureSession.h"

#include <QString>
#include <QUuid>
#include <QWidget>

#include <optional>

class QScrollArea;
class QStackedLayout;

namespace stelvane {

class ContentUnavailableView;
class HistoryViewModel;
class KitEnvironment;
class SessionDetailView;

// The detail of one stored session, by identifier. On every change of the history model it
// looks the identifier up in the model's sessions: while listed, the session's sections
// scroll, padded 24, from the top (the record is read again with its series when the listed
// fields change); once gone (deleted, wiped, replaced by an import) a placeholder says so in
// place, and the detail comes back when the same identifier returns. The title and subtitle
// are for the window's title area. The model and the kit must outlive it.
class SessionDetailScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int padding = 24;

    SessionDetailScreen(
        const QUuid& sessionID, HistoryViewModel& model, const KitEnvironment& kit, QWidget* parent = nullptr);

    const QUuid& sessionID() const { return m_sessionID; }
    // The session's day and time ("Today, 9:05 AM") and "25m · 80% good posture"; "Session"
    // and nothing while the session is missing.
    const QString& title() const { return m_title; }
    const QString& subtitle() const { return m_subtitle; }

    // The detail on screen, or null while the placeholder shows.
    SessionDetailView* detail() const { return m_detail; }
    bool showsPlaceholder() const { return m_detail == nullptr; }

    static QString missingTitle();

Q_SIGNALS:
    // The title or the subtitle changed.
    void headingChanged();

private:
    void refresh();
    void setHeading(const QString& title, const QString& subtitle);

    QUuid m_sessionID;
    HistoryViewModel& m_model;
    const KitEnvironment& m_kit;
    QStackedLayout* m_pages = nullptr;
    QScrollArea* m_scroll = nullptr;
    ContentUnavailableView* m_placeholder = nullptr;
    SessionDetailView* m_detail = nullptr;
    // What the detail on screen was built from: the listed record and the calendar.
    std::optional<PostureSession> m_shown;
    std::optional<Calendar> m_shownCalendar;
    QString m_title;
    QString m_subtitle;
};

} // namespace stelvane
