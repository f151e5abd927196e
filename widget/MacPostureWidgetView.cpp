/*
 * Turns a timeline entry into texts, fonts and colours for one widget size, breaks the texts into
 * lines and paints them as vertical stacks on a rounded background. The view's setters end in
 * refresh(), which rebuilds the content and asks for a repaint when it differs; painting then
 * reads the stored content and not the entry. The mouse handlers share two optional points that
 * tell a click from a drag of the window.
 */
#include "widget/MacPostureWidgetView.h"

#include "app/foundation/LocaleFormat.h"
#include "shared/PostureFormat.h"
#include "shared/ScoreBand.h"
#include "shared/SymbolRegistry.h"
#include "shared/TypeRamp.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <utility>

namespace stelvane {

namespace {

// Has to equal the provider's constant of the same name: with different values an entry could look
// live here while the provider reloads at the idle pace, or the reverse.
constexpr double liveSnapshotAge = 300.0; // seconds
constexpr qreal contentInset = 16;
constexpr qreal cornerRadius = 20;
constexpr qreal smallSpacing = 6;
constexpr qreal mediumSpacing = 16;
constexpr qreal metricsWidth = 130;
constexpr qreal metricsSpacing = 8;
constexpr qreal metricLineSpacing = 1;
constexpr qreal symbolGap = 4;

QString localized(const char* key)
{
    // Qt returns the key itself when no translation is installed, so the keys are readable English
    // texts.
    return QCoreApplication::translate("MacPostureWidget", key);
}

// Zero and below read as unknown, and larger scores are capped: 82 gives "82%", 130 gives "100%".
QString todayText(qint64 score)
{
    return score > 0 ? QStringLiteral("%1%").arg(std::min<qint64>(score, 100)) : PostureFormat::unknownText();
}

// "—", "1 day" or "N days"; a negative count reads like any other.
QString streakText(qint64 streak)
{
    if (streak == 0) {
        return PostureFormat::unknownText();
    }
    return streak == 1 ? QStringLiteral("1 day") : QStringLiteral("%1 days").arg(streak);
}

ScoreBand headlineBand(const SharedSnapshot& snapshot, bool live)
{
    // An idle score of zero means there is nothing to judge, so it returns before the value could
    // be banded as a very low score. A live quality is a fraction: 0.82 is judged as 82.
    if (!live && snapshot.todayScore == 0) {
        return ScoreBand::absent;
    }
    // The quality is not clamped here; a value too large for an int falls in the low band.
    const double value
        = live && snapshot.sessionQuality ? *snapshot.sessionQuality * 100.0 : static_cast<double>(snapshot.todayScore);
    return scoreBandOfValue(value);
}

// A line limit of 0 means no limit, because layoutText() cuts a text only for a limit above 0.
WidgetText caption2(QString text, QColor color, int lineLimit = 0, QString symbol = {})
{
    return WidgetText{.text = std::move(text),
        .symbol = std::move(symbol),
        .font = TypeRamp::font(TextStyle::caption2),
        .color = std::move(color),
        .lineLimit = lineLimit};
}

} // namespace

QSize widgetFamilySize(WidgetFamily family)
{
    // Without a default label the compiler can warn when a new family has no case here. The small
    // size shares the final return, which also serves a value outside the enumeration.
    switch (family) {
    case WidgetFamily::systemMedium:
        return QSize(364, 170);
    case WidgetFamily::systemLarge:
        return QSize(364, 382);
    case WidgetFamily::systemSmall:
        break;
    }
    return QSize(170, 170);
}

// Reads no clock and no widget state, so an entry keeps its look however late it is painted, and
// refresh() can compare two results to see whether anything changed. The large family gets the
// same content as the small one, since the code tests just for medium.
MacPostureWidgetContent macPostureWidgetContent(
    const MacPostureEntry& entry, WidgetFamily family, ColorScheme scheme, const LocaleFormat& locale)
{
    const SharedSnapshot& snapshot = entry.snapshot;
    // The secondary style and the secondary colour are one colour here.
    const QColor secondary = Color::secondaryLabel.resolved(scheme);
    // The age is taken at the entry's date. At 299 s the entry is live, at exactly 300 s it is
    // idle.
    const bool live = snapshot.isMonitoring && entry.date.secondsSince(snapshot.date) < liveSnapshotAge;
    const bool medium = family == WidgetFamily::systemMedium;

    const QString today = todayText(snapshot.todayScore);
    const QString session
        = PostureFormat::qualityPercentValue(snapshot.sessionQuality).value_or(PostureFormat::unknownText());
    // Stays optional because the layouts treat a missing load differently: the small one leaves
    // the line out, the medium one shows the unknown text under its title.
    const std::optional<QString> load = PostureFormat::load(snapshot.sessionNeckLoadKg, locale);
    const QString streak = streakText(snapshot.currentStreak);
    const QString restDay = QStringLiteral("A rest day kept your streak");

    MacPostureWidgetContent content;
    content.medium = medium;
    content.isLive = live;
    content.background = Color::tertiaryFill.resolved(scheme);
    content.header = WidgetText{.text = localized("Stelvane"),
        .symbol = QStringLiteral("figure.seated.side"),
        .font = TypeRamp::font(TextStyle::caption, FontWeight::semibold),
        .color = secondary};
    content.headline = WidgetText{.text = live ? session : today,
        .symbol = {},
        .font = medium ? TypeRamp::displayNumber() : TypeRamp::largeNumber(),
        .color = scoreBandColor(headlineBand(snapshot, live)).resolved(scheme),
        .lineLimit = 1,
        .minimumScaleFactor = 0.6};
    content.caption
        = caption2(live ? QStringLiteral("session score") : QStringLiteral("today's posture score"), secondary);

    // There is room for one detail line, so the cases are ranked: a live session hides both streak
    // texts, and a grace day hides the streak count. An idle streak of 5 reads "5 days streak";
    // zero or less leaves the line out, so the unknown text for a zero streak does not appear
    // here.
    if (!medium) {
        if (live) {
            if (load) {
                content.detail
                    = caption2(localized("Neck load %1").arg(*load), secondary, 1, QStringLiteral("scalemass"));
            }
        } else if (snapshot.usedGraceDay) {
            content.detail = caption2(restDay, secondary, 2, QStringLiteral("snowflake"));
        } else if (snapshot.currentStreak > 0) {
            content.detail = caption2(localized("%1 streak").arg(streak), secondary, 1, QStringLiteral("calendar"));
        }
    } else {
        auto metric = [&secondary, scheme](const QString& title, const QString& value) {
            return WidgetMetric{.title = caption2(title, secondary),
                .value = WidgetText{.text = value,
                    .symbol = {},
                    .font = TypeRamp::font(TextStyle::callout, FontWeight::semibold),
                    .color = Color::primaryLabel.resolved(scheme),
                    .lineLimit = 1}};
        };
        if (live) {
            content.metrics = {metric(QStringLiteral("Est. neck load"), load.value_or(PostureFormat::unknownText())),
                metric(QStringLiteral("Today"), today)};
        } else {
            content.metrics = {metric(QStringLiteral("Streak"), streak)};
            // The note has no line limit and wraps to as many lines as the narrow metrics column
            // needs.
            if (snapshot.usedGraceDay) {
                content.note = caption2(restDay, secondary);
            }
        }
    }

    // A pause counts while the snapshot is live. Once it is too old, a paused session gets the
    // same invitation to open the app as a stopped one.
    if (live && snapshot.isPaused) {
        content.status = caption2(QStringLiteral("Paused"), secondary, 2, QStringLiteral("pause.circle"));
    } else if (live) {
        content.status = caption2(QStringLiteral("Monitoring on this computer"), Color::accentTeal.resolved(scheme), 2,
            QStringLiteral("dot.radiowaves.left.and.right"));
    } else {
        content.status = caption2(QStringLiteral("Open Stelvane to start"), secondary, 2, QStringLiteral("headphones"));
    }
    return content;
}

namespace {

// A text broken into the lines it is drawn in, within a width.
struct TextBlock {
    // Not owned: the text must outlive the block, since drawBlock() reads its symbol and colour
    // through this pointer.
    const WidgetText* source = nullptr;
    // May be smaller than the source's font. Drawing has to use this one, because the line breaks
    // and heights were measured with it.
    QFont font;
    QStringList lines;
    qreal lineHeight = 0;
    qreal ascent = 0;
    qreal symbolSize = 0;

    qreal height() const { return lineHeight * static_cast<qreal>(lines.size()); }
};

// Wraps at word boundaries within `lineLimit` lines, cutting the last with an ellipsis when
// the text does not fit; a one-line text first shrinks as far as its minimum scale allows.
TextBlock layoutText(const WidgetText& text, qreal width)
{
    TextBlock block;
    block.source = &text;
    block.font = text.font;
    // The symbol is sized from the design size before any shrinking, so it stays the same when the
    // text gets smaller. A design size of 11 gives round(13.2) = 13, which with the gap of 4
    // leaves the text 17 less than the full width.
    const qreal designSize = TypeRamp::designSizeOf(text.font);
    block.symbolSize = text.symbol.isEmpty() ? 0 : std::round(designSize * 1.2);
    const qreal textWidth = std::max<qreal>(0, width - (block.symbolSize > 0 ? block.symbolSize + symbolGap : 0));

    if (text.lineLimit == 1 && text.minimumScaleFactor < 1.0) {
        const qreal natural = QFontMetricsF(block.font).horizontalAdvance(text.text);
        if (natural > textWidth && natural > 0) {
            // A text 200 wide in a space of 150 is scaled by 0.75 and fits. One 300 wide would
            // need 0.5; with a minimum of 0.6 it stops there, and the ellipsis below cuts what
            // still sticks out.
            const qreal scale = std::max(text.minimumScaleFactor, textWidth / natural);
            block.font.setPointSizeF(block.font.pointSizeF() * scale);
        }
    }
    // Measured after the shrinking, so height, ascent and ellipsis match the font that is drawn.
    const QFontMetricsF metrics(block.font);
    block.lineHeight = metrics.height();
    block.ascent = metrics.ascent();

    // The layout serves to find the line breaks; the lines are kept as strings and drawn later by
    // drawBlock().
    QTextLayout layout(text.text, block.font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    while (true) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) {
            break;
        }
        // The width decides how many characters the line takes, so it must be set before the
        // line's start and length are read and before the next line is created.
        line.setLineWidth(textWidth);
        // With a limit of 2, the second line gets the whole remaining text instead of its own
        // share; elidedText() returns it unchanged when it fits.
        if (text.lineLimit > 0 && block.lines.size() == text.lineLimit - 1) {
            // The last allowed line takes the rest of the text, cut to fit.
            const QString rest = text.text.mid(line.textStart()).trimmed();
            block.lines.append(metrics.elidedText(rest, Qt::ElideRight, textWidth));
            break;
        }
        block.lines.append(text.text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    // At least one line remains, so an empty text still takes up a line's height and a symbol has
    // a line to be centred on.
    if (block.lines.isEmpty()) {
        block.lines.append(QString());
    }
    return block;
}

void drawBlock(QPainter& painter, const SymbolRegistry& symbols, const TextBlock& block, QPointF topLeft)
{
    const WidgetText& text = *block.source;
    qreal x = topLeft.x();
    if (block.symbolSize > 0) {
        // Centred on the first line.
        const QRectF symbolRect(
            x, topLeft.y() + (block.lineHeight - block.symbolSize) / 2, block.symbolSize, block.symbolSize);
        symbols.paint(painter, symbolRect, text.symbol, text.color);
        // The lines below the first start at this x too, so wrapped text stays clear of the
        // symbol.
        x += block.symbolSize + symbolGap;
    }
    painter.setFont(block.font);
    painter.setPen(text.color);
    // drawText() with a point places the baseline there, not the top of the text, hence the
    // ascent.
    qreal baseline = topLeft.y() + block.ascent;
    for (const QString& line : block.lines) {
        painter.drawText(QPointF(x, baseline), line);
        baseline += block.lineHeight;
    }
}

// One child of a vertical stack: a text, a metric (title over value) or a flexible spacer.
struct StackItem {
    std::vector<TextBlock> blocks; // empty: a spacer
    // The gap between the blocks of one item, such as a metric's title and value; the stack's own
    // spacing applies between items.
    qreal innerSpacing = 0;

    bool isSpacer() const { return blocks.empty(); }
    qreal height() const
    {
        qreal total = 0;
        for (const TextBlock& block : blocks) {
            total += block.height();
        }
        // There is one gap fewer than there are blocks. The size is unsigned, so a spacer's 0 is
        // raised to 1 first; 0 - 1 would wrap to a huge number.
        return total + innerSpacing * static_cast<qreal>(std::max<std::size_t>(blocks.size(), 1) - 1);
    }
};

// The item keeps a pointer to the text, so pass one that lives until the stack is drawn, not a
// temporary.
StackItem textItem(const WidgetText& text, qreal width)
{
    return StackItem{.blocks = {layoutText(text, width)}};
}

StackItem spacer()
{
    return StackItem{};
}

// A leading-aligned vertical stack filling `area`; spacers share what the texts leave over.
void drawStack(QPainter& painter, const SymbolRegistry& symbols, const std::vector<StackItem>& items, qreal spacing,
    const QRectF& area)
{
    // Measures first and places afterwards, because a spacer's height depends on the items below
    // it too. The small widget has 170 - 32 = 138 of height; six items make five gaps of 6, so
    // with texts of 80 in total 28 is left, 14 for each of the two spacers.
    qreal fixed = spacing * static_cast<qreal>(std::max<std::size_t>(items.size(), 1) - 1);
    int spacers = 0;
    for (const StackItem& item : items) {
        fixed += item.height();
        spacers += item.isSpacer() ? 1 : 0;
    }
    // Never negative: when the texts need more than the area, the spacers shrink to nothing and
    // the stack runs on past the bottom edge.
    const qreal spare = spacers > 0 ? std::max<qreal>(0, area.height() - fixed) / spacers : 0;
    qreal y = area.top();
    for (const StackItem& item : items) {
        if (item.isSpacer()) {
            // A spacer keeps the normal gap after it as well, which is why those gaps are part of
            // the fixed height.
            y += spare + spacing;
            continue;
        }
        qreal blockY = y;
        for (const TextBlock& block : item.blocks) {
            drawBlock(painter, symbols, block, QPointF(area.left(), blockY));
            blockY += block.height() + item.innerSpacing;
        }
        y += item.height() + spacing;
    }
}

} // namespace

MacPostureWidgetView::MacPostureWidgetView(const SymbolRegistry& symbols, const QLocale& locale, QWidget* parent)
    : QWidget(parent)
    , m_symbols(symbols)
    , m_locale(std::make_unique<LocaleFormat>(locale))
    , m_entry{.date = Date::distantPast(), .snapshot = SharedSnapshot::empty()}
{
    setObjectName(kind);
    // Lets what lies behind the window show through at the corners outside the rounded shape.
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedSize(widgetFamilySize(m_family));
    // Fills the content from the empty snapshot, so a paint before the first setEntry() has
    // something to draw.
    refresh();
}

// Defined where LocaleFormat is a complete type, as the owning pointer needs in order to delete
// it.
MacPostureWidgetView::~MacPostureWidgetView() = default;

void MacPostureWidgetView::setEntry(const MacPostureEntry& entry)
{
    m_entry = entry;
    refresh();
}

void MacPostureWidgetView::setFamily(WidgetFamily family)
{
    if (family == m_family) {
        return;
    }
    // Set before the calls below: sizeHint() and refresh() read it.
    m_family = family;
    setFixedSize(widgetFamilySize(family));
    // Tells a surrounding layout that the size hint has changed.
    updateGeometry();
    refresh();
}

void MacPostureWidgetView::setScheme(ColorScheme scheme)
{
    m_scheme = scheme;
    refresh();
}

QSize MacPostureWidgetView::sizeHint() const
{
    return widgetFamilySize(m_family);
}

void MacPostureWidgetView::refresh()
{
    MacPostureWidgetContent content = macPostureWidgetContent(m_entry, m_family, m_scheme, *m_locale);
    // Entries that differ in date but give the same texts and colours cost no repaint. A change
    // from small to large can also end here; the resize in setFamily() then brings the repaint.
    if (content == m_content) {
        return;
    }
    m_content = std::move(content);
    update();
}

void paintMacPostureWidget(
    QPainter& painter, const QRect& rect, const MacPostureWidgetContent& content, const SymbolRegistry& symbols)
{
    // Paired with restore() at the end, so the caller's painter gets back its clip, font, pen and
    // render hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setClipRect(rect);

    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect), cornerRadius, cornerRadius);
    painter.fillPath(shape, content.background);
    // Replaces the rectangular clip. Text that overflows its stack is cut at the rounded edge, not
    // at the content inset.
    painter.setClipPath(shape);

    const QRectF inner = QRectF(rect).adjusted(contentInset, contentInset, -contentInset, -contentInset);
    if (!content.medium) {
        const qreal width = inner.width();
        std::vector<StackItem> items{textItem(content.header, width), spacer(), textItem(content.headline, width),
            textItem(content.caption, width)};
        // The detail goes in before the second spacer, so it stays with the headline and caption
        // while the status is pushed to the bottom.
        if (content.detail) {
            items.push_back(textItem(*content.detail, width));
        }
        items.push_back(spacer());
        items.push_back(textItem(content.status, width));
        drawStack(painter, symbols, items, smallSpacing, inner);
    } else {
        // At the medium size the inner width is 364 - 32 = 332, which leaves 332 - 130 - 32 = 170
        // for the headline and a gap of 32 between the columns. A very narrow rectangle gives 0
        // instead of a negative width.
        const qreal headlineWidth = std::max<qreal>(0, inner.width() - metricsWidth - 2 * mediumSpacing);
        const QRectF headlineColumn(inner.left(), inner.top(), headlineWidth, inner.height());
        drawStack(painter, symbols,
            {textItem(content.header, headlineWidth), spacer(), textItem(content.headline, headlineWidth),
                textItem(content.caption, headlineWidth)},
            smallSpacing, headlineColumn);

        const QRectF metricsColumn(inner.right() - metricsWidth, inner.top(), metricsWidth, inner.height());
        std::vector<StackItem> items;
        for (const WidgetMetric& metric : content.metrics) {
            items.push_back(
                StackItem{.blocks = {layoutText(metric.title, metricsWidth), layoutText(metric.value, metricsWidth)},
                    .innerSpacing = metricLineSpacing});
        }
        if (content.note) {
            items.push_back(textItem(*content.note, metricsWidth));
        }
        // The single spacer keeps the metrics at the top and the status at the bottom of the
        // column.
        items.push_back(spacer());
        items.push_back(textItem(content.status, metricsWidth));
        drawStack(painter, symbols, items, metricsSpacing, metricsColumn);
    }
    painter.restore();
}

void MacPostureWidgetView::paint(QPainter* painter, const QRect& rect) const
{
    paintMacPostureWidget(*painter, rect, m_content, m_symbols);
}

void MacPostureWidgetView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(&painter, rect());
}

void MacPostureWidgetView::mousePressEvent(QMouseEvent* event)
{
    // Acts on clicks and drags when it is a window of its own; embedded in another widget, it
    // leaves the press to the default handling.
    if (!isWindow() || event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // A click or a drag: the pointer's travel decides, so nothing moves yet.
    m_pressedAt = event->globalPosition().toPoint();
    m_dragOffset.reset();
    event->accept();
}

void MacPostureWidgetView::mouseMoveEvent(QMouseEvent* event)
{
    // A press point means the gesture is undecided, an offset means the window is being moved by
    // hand. With neither, there is no gesture here or the window manager has taken it over.
    if ((!m_pressedAt && !m_dragOffset) || !(event->buttons() & Qt::LeftButton)) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    event->accept();
    const QPoint pointer = event->globalPosition().toPoint();
    if (m_pressedAt) {
        // Small tremors still count as a click: with a drag distance of 10, a travel of 6 across
        // and 3 down adds up to 9 and moves nothing.
        if ((pointer - *m_pressedAt).manhattanLength() < QApplication::startDragDistance()) {
            return;
        }
        // Clearing the press point makes this a drag for good; the release will not count as a
        // click even if the pointer returns.
        const QPoint pressedAt = *std::exchange(m_pressedAt, std::nullopt);
        // The window manager moves the window where it can (Wayland allows nothing else), and
        // keeps the pointer until the button is released.
        if (QWindow* handle = windowHandle(); handle && handle->startSystemMove()) {
            return;
        }
        // Taken from the press point, so the window also catches up the travel spent on the
        // decision. Pressed at (100, 100) with the frame at (80, 90), the offset is (20, 10); a
        // pointer at (112, 100) puts the frame at (92, 90). move() places the frame too, so the
        // two agree.
        m_dragOffset = pressedAt - frameGeometry().topLeft();
    }
    move(pointer - *m_dragOffset);
}

void MacPostureWidgetView::mouseReleaseEvent(QMouseEvent* event)
{
    // Read before the resets below, which clear the state for a release of any button. Releasing
    // another button while the left one is held therefore cancels the click.
    const bool click = m_pressedAt && event->button() == Qt::LeftButton;
    m_pressedAt.reset();
    m_dragOffset.reset();
    if (!click) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    // Comes last, so a slot finds the event accepted and no gesture pending.
    Q_EMIT clicked();
}

} // namespace stelvane
