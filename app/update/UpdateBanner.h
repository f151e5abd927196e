#pragma once

#include "app/ui_kit/KitText.h"
#include "app/update/UpdateBannerContent.h"
#include "shared/Color.h"

#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPushButton;
class QTimer;

namespace stelvane {

class AccessibleRegion;
class KitEnvironment;
class UpdateChecker;

// Where the parts of a card lie in a banner `width` wide, with a control of `actionSize`.
// Title, subtitle and caption wrap rather than cut; the subtitle stops at four lines.
struct UpdateBannerLayout {
    static constexpr int subtitleLines = 4;

    QRectF symbol = {};
    QPointF titleOrigin = {};
    WrappedText title = {};
    QPointF subtitleOrigin = {};
    WrappedText subtitle = {};
    // The title and subtitle together, read as one element.
    QRectF header = {};
    QRectF action = {};
    QPointF captionOrigin = {};
    WrappedText caption = {};
    QRectF captionFrame = {};
    QSizeF size = {};
};

UpdateBannerLayout updateBannerLayout(const UpdateBannerContent& content, qreal width, QSizeF actionSize);

// The card's teal fill at 0.12 and its texts, primary and secondary, legible on it.
struct UpdateBannerColors {
    QColor fill;
    QColor title;
    QColor secondary;
};

UpdateBannerColors updateBannerColors(ColorScheme scheme);

// The card through which the user meets an update: an available one with its notes and the
// button that installs it in place or opens its download page, the work in progress, and an
// installed one with the restart that finishes it. It shows only what updateBannerContent makes
// of the checker, follows the checker's changes in place, and with nothing to show is hidden
// and takes no space. On the accent at 0.12 in a rounded rectangle. Main thread only.
class UpdateBanner final : public QWidget {
    Q_OBJECT
public:
    UpdateBanner(const KitEnvironment& kit, UpdateChecker& updates, QWidget* parent = nullptr);
    ~UpdateBanner() override;

    const std::optional<UpdateBannerContent>& content() const { return m_content; }
    // Reads the checker again; whether a session runs has no signal of its own here, so a host
    // that follows the session calls this when it changes.
    void refresh();

    // The card's button while it shows one, else null.
    QPushButton* actionButton() const;
    // The busy indicator's element, while the checker works.
    AccessibleRegion* busyIndicator() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void paint(QPainter* painter, const QRect& rect) const;

Q_SIGNALS:
    // The card changed, appeared or went; its height may differ.
    void contentChanged();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void runAction();
    void place();
    void followSpinner();
    QSizeF actionSize() const;

    const KitEnvironment& m_kit;
    QPointer<UpdateChecker> m_updates;
    std::optional<UpdateBannerContent> m_content;
    QPushButton* m_button = nullptr;
    AccessibleRegion* m_header = nullptr;
    AccessibleRegion* m_busy = nullptr;
    AccessibleRegion* m_caption = nullptr;
    QTimer* m_spin = nullptr;
    int m_spinStep = 0;
};

} // namespace stelvane
