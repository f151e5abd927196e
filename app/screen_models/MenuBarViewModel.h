#pragma once

#include "app/screen_models/SessionStatusModel.h"

#include <QString>

#include <optional>

namespace stelvane {

// The model behind the tray icon and its panel: the status symbol and tilt readout, the
// panel's headline and sentence, the spoken title, whether a session can start, the score of
// the panel's ring and today's stored score as text. Each text reads the live session when
// asked; changed() fires when any of them, today's summary or the streak changed. Main
// thread only; the sources must outlive it.
class MenuBarViewModel final : public SessionStatusModel {
    Q_OBJECT

public:
    // Refreshes once and follows its sources.
    explicit MenuBarViewModel(Sources sources, QObject* parent = nullptr);

    // A symbol name of the registry.
    QString statusSymbol() const;
    // Whole degrees of downward tilt, "12°", while a session runs unpaused; none at 0 or
    // looking up.
    std::optional<QString> tiltText() const;
    // The panel's headline.
    QString title() const;
    // "Stelvane — " and the headline while monitoring.
    QString accessibilityTitle() const;
    // The sentence under the headline.
    QString statusMessage() const;
    // The panel's ring: the live score while monitoring, else today's stored one.
    std::optional<int> scorePercent() const { return todayScore(); }
    // Today's stored score, "83%", or "—" without sessions today.
    QString todayScoreText() const;

    // Everything the texts above show, for comparison.
    struct Shown {
        QString statusSymbol;
        std::optional<QString> tiltText;
        QString title;
        QString accessibilityTitle;
        QString statusMessage;
        bool canStartSession = false;
        std::optional<int> scorePercent;
        QString todayScoreText;

        friend bool operator==(const Shown&, const Shown&) = default;
    };

protected:
    void refreshHistory(const QList<PostureSession>&, Date, const Calendar&) override { }
    void updateShown() override;

private:
    Shown m_shown;
};

} // namespace stelvane
