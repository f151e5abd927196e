#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/Date.h"
#include "app/foundation/LocaleFormat.h"
#include "app/model/DailyPostureSummary.h"
#include "app/model/DaySeries.h"
#include "app/model/DayTimeline.h"
#include "app/model/HistoryViewMode.h"
#include "app/model/PostureSession.h"
#include "app/screen_models/HistoryCalendarMonth.h"
#include "app/screen_models/HistoryTransferResult.h"
#include "app/screen_models/ScreenModel.h"
#include "app/storage/SessionImportBatch.h"
#include "app/storage/SessionImportOutcome.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QUuid>

#include <expected>
#include <functional>
#include <map>
#include <memory>
#include <optional>

namespace stelvane {

class CalendarSource;
class Clock;
class ExternalWrite;
class HistoryStore;
class SettingsStore;

// The model behind the history list, the calendar's day panel and the session detail. It holds
// every stored session once (the store's duplicate rule), newest start first and without the
// recorded series, the summary of each day, the list's selection, the list-or-calendar choice
// (kept in the settings) and, for a selected day, the midnight-to-midnight timeline and series
// (series read by identifier, day by day), the month calendar with its selected and focused
// day, and the texts of the history rows, day headers and calendar cells. It reloads when the
// history's revision moves. Days are those of the calendar source's calendar at each use; the
// calendar's pages start their weeks on Monday. Texts follow the calendar's locale and zone.
// It also moves the history out and in: the CSV of the list or its selection, the backup of
// the whole history, and the import of a backup, whose file work runs on a worker thread.
// Main thread only; the sources must outlive it.
class HistoryViewModel final : public ScreenModel {
    Q_OBJECT

public:
    struct Sources {
        HistoryStore& history;
        // Where the view mode is kept; without it the model starts as a list and saves nothing.
        SettingsStore* settings = nullptr;
        // Stamps the first calibration date when a mode switch saves the settings.
        const Clock& clock;
        const CalendarSource& calendars;
        // The app's version, written into backups.
        std::optional<QString> appVersion = std::nullopt;
        // Runs an import's file work on another thread; the global thread pool when empty.
        std::function<void(std::function<void()>)> runInBackground = {};
    };

    // Reads the view mode, loads the history and follows the store's revision.
    explicit HistoryViewModel(Sources sources, QObject* parent = nullptr);
    // An import's worker writes nothing more once its model is gone.
    ~HistoryViewModel() override;

    HistoryStore& historyStore() const { return m_history; }

    // Rebuilds everything shown from the store: a store that cannot be read shows an empty
    // history. Drops the selected identifiers that are gone, and the selected day once it has
    // no summary; a kept day's detail is rebuilt.
    void reload();
    // Runs willDeleteAll, deletes every stored session, clears the selection and reloads. A
    // failed deletion is the store's to flag; the list shows what the store still holds.
    void deleteAll();

    const QList<PostureSession>& sessions() const { return m_sessions; }
    // One per day that has sessions, newest day first, and the same keyed by the day's start.
    const QList<DailyPostureSummary>& dailySummaries() const { return m_dailySummaries; }
    const std::map<Date, DailyPostureSummary>& summariesByDay() const { return m_summariesByDay; }

    // The list's selection; every write notifies, also an equal one.
    const QSet<QUuid>& selection() const { return m_selection; }
    void setSelection(const QSet<QUuid>& selection);
    // The selected sessions in the order of sessions().
    QList<PostureSession> selectedSessions() const;
    // The one selected session while exactly one identifier is selected and still listed.
    std::optional<PostureSession> singleSelectedSession() const;
    static bool matchesSessionID(const PostureSession& session, const QUuid& id) { return session.id == id; }
    // The session starts on `day` (a day's start) in `calendar`. A session that runs past
    // midnight belongs to the day it starts on only.
    static bool sessionStartsOnDay(const PostureSession& session, Date day, const Calendar& calendar);

    // A real change saves the mode in the settings store, if there is one.
    HistoryViewMode viewMode() const { return m_viewMode; }
    void setViewMode(HistoryViewMode mode);

    // Every write rebuilds the day's timeline and series, also an equal one.
    std::optional<Date> selectedCalendarDay() const { return m_selectedCalendarDay; }
    void setSelectedCalendarDay(std::optional<Date> day);
    const std::optional<DayTimeline>& selectedDayTimeline() const { return m_selectedDayTimeline; }
    const std::optional<DaySeries>& selectedDaySeries() const { return m_selectedDaySeries; }
    // The selected day's summary; none when no day is selected or it has none.
    std::optional<DailyPostureSummary> selectedDaySummary() const;
    // The sessions that touch the day holding `day`, in the order of sessions(): started
    // before its end and ending after its start, or of no length and starting in it. The day
    // ends where the next one starts, so it may be 23 or 25 hours long.
    QList<PostureSession> sessionsOverlapping(Date day) const;

    // The calendar page of the shown month, rebuilt by every reload and month move.
    const HistoryCalendarMonth& calendarMonth() const { return m_calendarMonth; }
    // Where the shown month starts. A reload keeps it within the months that have sessions and
    // the current month; without sessions it stays where it is.
    Date visibleMonthStart() const { return m_visibleMonthStart; }
    // The first months the calendar may show: the oldest day's month, and the later of the
    // newest day's month and the current month. None without sessions.
    struct MonthBounds {
        Date lower;
        Date upper;

        friend bool operator==(const MonthBounds&, const MonthBounds&) = default;
    };
    std::optional<MonthBounds> monthBounds() const;
    bool canShowPreviousMonth() const;
    bool canShowNextMonth() const;
    // Moves the page by `months`, stopping at the bounds, and clears the selected and the
    // focused day. Nothing happens without bounds.
    void moveMonth(int months);

    // The cell holding keyboard focus; a reload keeps it, a month move clears it.
    std::optional<Date> focusedCalendarDay() const { return m_focusedCalendarDay; }
    // The cell of the page whose date is focused, if any.
    std::optional<HistoryCalendarDay> focusedDay() const;
    // A click, or Return or Space on the focused cell: the cell takes the focus; a day with
    // sessions is selected, or deselected when it was selected already.
    void selectDay(const HistoryCalendarDay& day);
    // An arrow key. Past the page's first or last cell the month moves, when the bounds allow,
    // to the new month's last or first day.
    void moveFocus(CalendarFocusDirection direction);
    // When the grid takes focus with none focused: today's cell, else the month's latest day
    // with sessions, else its first day.
    void ensureFocusedDay();

    // The month's name and year.
    QString monthTitle() const;
    // "3 days tracked · 2h 5m · 57% average", or "No sessions this month".
    static QString monthSummaryText(const HistoryCalendarMonthStats& stats);
    HistoryCalendarCellText cellText(const HistoryCalendarDay& day) const;
    QString dayAccessibilityLabel(const HistoryCalendarDay& day) const;
    // "Today", "Yesterday", or the weekday, month and day of the day holding `date`.
    QString dayTitle(Date date) const;
    // "2 sessions · 1h 10m · 3 nudges".
    static QString daySummaryText(const DailyPostureSummary& summary);
    // The day's average load above the neutral load, "+~2 kg".
    QString dayAddedLoadText(const DailyPostureSummary& summary) const;
    // The start's day, month and time.
    QString sessionStartText(const PostureSession& session) const;
    // The start time alone.
    QString sessionTimeRangeText(const PostureSession& session) const;
    // "Today, 9:05 AM".
    QString sessionTitle(const PostureSession& session) const;
    // "25m · 80% good posture".
    static QString sessionSummaryText(const PostureSession& session);
    // The session's average load above the neutral load.
    QString sessionAddedLoadText(const PostureSession& session) const;
    QString sessionAccessibilityLabel(const PostureSession& session) const;

    // The delete-all confirmation says whether the deletion also reaches the synced devices.
    bool deletesEverywhere() const { return m_deletesEverywhere; }
    void setDeletesEverywhere(bool everywhere);
    // Runs first in deleteAll (the container discards a running session there).
    void setWillDeleteAll(std::function<void()> willDeleteAll) { m_willDeleteAll = std::move(willDeleteAll); }

    // Transfers (HistoryViewModelTransfer.cpp).

    // How the last export or import ended, until the screen clears it.
    const std::optional<HistoryTransferResult>& transferResult() const { return m_transferResult; }
    void setTransferResult(std::optional<HistoryTransferResult> result);

    // The selected sessions, or every session when none is selected, newest first: the header
    // line, then one line per session, each ending with a line feed.
    QString makeCSV() const;
    // One line without its end: start and end in UTC, duration, score, nudges, tilt, added load.
    static QString csvRow(const PostureSession& session);
    // "Stelvane-2025-03-02.csv" and "Stelvane-Backup-2025-03-02.stelvanebackup", dated in UTC.
    QString csvFileName() const;
    QString backupFileName() const;
    // The whole history as a backup, series included, whatever is selected.
    std::expected<QByteArray, SessionBackupError> makeBackupData() const;

    // Write the file in one step; a failure becomes the transfer result (exportFailed for the
    // CSV, the backup's own error) and answers false. The backup is streamed from the store.
    bool exportCSV(const QString& path);
    bool exportBackup(const QString& path);

    // An import runs in three phases: the file is read, then decoded and checked against the
    // history (both on a worker thread), then its new sessions are added: by a worker in one
    // transaction for a store file (the history holds its saves meanwhile), a slice a turn on
    // the main thread for a store in memory.
    enum class ImportPhase { reading, checking, adding };
    bool isImporting() const { return m_importPhase.has_value(); }
    std::optional<ImportPhase> importPhase() const { return m_importPhase; }
    // Starts importing the backup at `path` and ends with a transfer result, after a reload
    // when anything was added. Refused (false) while another import runs.
    bool importBackup(const QString& path);

protected:
    void refresh() override { reload(); }

private:
    void loadSelectedDay();
    // The page's calendar: the user's, with weeks from Monday.
    Calendar pageCalendar() const;
    // After a change of zone the shown month stays the same month of the wall calendar.
    void followCalendar();
    void clampVisibleMonth();
    void makeCalendarMonth();
    void setFocusedCalendarDay(std::optional<Date> day);
    // The calendar's locale, built again only when the locale changes.
    const LocaleFormat& localeFormat() const;
    void setImportPhase(std::optional<ImportPhase> phase);
    void finishImport(std::expected<SessionImportOutcome::Plan, SessionBackupError> plan);
    // A file store's new sessions go in on a worker, through a connection of its own.
    void writeImport(const QString& storeFile, SessionImportOutcome::Plan plan);
    // Adds a slice of the planned sessions, then queues the next slice or ends the import.
    void addImportedSessions();
    void runInBackground(std::function<void()> job);
    void endImport(std::expected<SessionImportOutcome, SessionBackupError> outcome);
    void endImport(HistoryTransferResult result);

    HistoryStore& m_history;
    SettingsStore* m_settings = nullptr;
    const Clock& m_clock;
    const CalendarSource& m_calendars;

    QList<PostureSession> m_sessions;
    QList<DailyPostureSummary> m_dailySummaries;
    std::map<Date, DailyPostureSummary> m_summariesByDay;
    QSet<QUuid> m_selection;
    HistoryViewMode m_viewMode = HistoryViewMode::list;
    std::optional<Date> m_selectedCalendarDay;
    std::optional<DayTimeline> m_selectedDayTimeline;
    std::optional<DaySeries> m_selectedDaySeries;
    HistoryCalendarMonth m_calendarMonth;
    std::optional<Date> m_focusedCalendarDay;
    Date m_visibleMonthStart;
    Calendar m_visibleMonthCalendar;
    bool m_deletesEverywhere = false;
    std::function<void()> m_willDeleteAll;
    mutable std::optional<LocaleFormat> m_localeFormat;
    std::optional<QString> m_appVersion;
    std::function<void(std::function<void()>)> m_runInBackground;
    std::optional<HistoryTransferResult> m_transferResult;
    std::optional<ImportPhase> m_importPhase;
    std::unique_ptr<SessionImportBatch> m_importBatch;
    std::shared_ptr<ExternalWrite> m_importWrite;
};

} // namespace stelvane
