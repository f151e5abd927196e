#pragma once

#include "app/foundation/Calendar.h"
#include "app/foundation/LocaleFormat.h"
#include "app/ui_kit/KitText.h"
#include "shared/Color.h"

#include <QFont>
#include <QWidget>

#include <vector>

namespace stelvane {

// Hours between the ticks of a midnight-to-midnight axis `width` points wide: 2 from 860, 3
// from 520, 6 from 300, else 12. A width not yet measured (0 or less, or not a number) gives
// `unmeasuredStep`.
int dayAxisHourStep(qreal width, int unmeasuredStep);
// 0, step, 2 × step, ... below 24.
std::vector<int> dayAxisTickHours(int step);

// The heading of a day card: a title in the headline font and a secondary caption on the same
// first baseline, 8 apart. The caption wraps beside the title, or under it when less than 120
// points remain there. Spoken as one element ("title, caption"), or not at all.
class DayCardHeader : public QWidget {
    Q_OBJECT
public:
    enum class Speech { spoken, hidden };

    DayCardHeader(QString title, QString caption, Speech speech, QWidget* parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Layout {
        QPointF title;
        QPointF caption; // top left of the wrapped caption
        WrappedText captionText;
        qreal height = 0;
    };
    Layout layoutFor(qreal width) const;

    QString m_title;
    QString m_caption;
};

// Plain text that wraps and is never cut, in one font and colour, each line aligned within the
// width (leading by default).
class KitTextBlock : public QWidget {
    Q_OBJECT
public:
    KitTextBlock(QString text, QFont font, DynamicColor color, QWidget* parent = nullptr);
    KitTextBlock(QString text, QFont font, DynamicColor color, Qt::Alignment alignment, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    // Replaces the text in place; the height follows.
    void setText(const QString& text);
    // How opaque the text draws, 0...1 (1 by default); the size stays.
    qreal opacity() const { return m_opacity; }
    void setOpacity(qreal opacity);
    DynamicColor color() const { return m_color; }
    void setColor(DynamicColor color);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QFont m_font;
    DynamicColor m_color;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    qreal m_opacity = 1;
};

// The content of a day card: a column whose height follows its width. It claims no minimum
// height of its own, since the children's minimums assume their narrowest width and would
// hold a wide card taller than its content.
class DayCardColumn : public QWidget {
    Q_OBJECT
public:
    DayCardColumn(int spacing, const std::vector<QWidget*>& children);

    QSize minimumSizeHint() const override;
};

// A 1-point line across the width in the separator colour at `opacity`.
class KitDivider : public QWidget {
    Q_OBJECT
public:
    explicit KitDivider(qreal opacity, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qreal m_opacity;
};

} // namespace stelvane
