/*
 * Builds the gallery sheets that show the UI kit's controls and surfaces side by side in their
 * various states. A sheet function returns a GalleryEntry holding a component name, a state name,
 * a fixed size and a paint callback; no widget exists until that callback runs. The callback then
 * constructs real kit widgets on the stack, puts them in the wanted state, asks for their size and
 * hands them to drawWidget with a cell rectangle. The button-like sheets share one list of
 * interaction states and one helper that applies them, so their columns line up in meaning.
 * addKitEntries appends the finished entries to the caller's list.
 */
#include "app/ui_kit/CardView.h"
#include "app/ui_kit/ConnectionStatusPill.h"
#include "app/ui_kit/GlassSurface.h"
#include "app/ui_kit/KitEnvironment.h"
#include "app/ui_kit/PrimaryButton.h"
#include "app/ui_kit/SettingsToolbarButton.h"
#include "app/ui_kit/TextButton.h"
#include "app/ui_kit/ToggleSwitch.h"
#include "shared/TypeRamp.h"
#include "tools/gallery/Gallery.h"
#include "tools/gallery/SheetPainting.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QEnterEvent>
#include <QLabel>
#include <QTextDocument>
#include <QVBoxLayout>

namespace stelvane {

namespace {

using gallery::caption;
using gallery::drawWidget;

// The states a button column can show. A new enumerator also needs a place in the interactions
// array, a name, and a wider sheet, because the sheets count four columns with a literal 4.
enum class Interaction { rest, hovered, pressed, disabled };

// The order here is the column order: headers and cells both index this array with the same column
// number, which keeps a caption over the state it names.
constexpr Interaction interactions[]
    = {Interaction::rest, Interaction::hovered, Interaction::pressed, Interaction::disabled};

// The switch has no default, so a compiler that warns about unhandled enumerators can point at a
// newly added state. Disabled breaks out to the final return, which also gives the function a
// value on every path.
QString interactionName(Interaction interaction)
{
    switch (interaction) {
    case Interaction::rest:
        return QStringLiteral("At rest");
    case Interaction::hovered:
        return QStringLiteral("Hovered");
    case Interaction::pressed:
        return QStringLiteral("Pressed");
    case Interaction::disabled:
        break;
    }
    return QStringLiteral("Disabled");
}

// Puts a button in the state through the paths the pointer takes.
void enter(QAbstractButton& button, Interaction interaction)
{
    if (interaction == Interaction::hovered) {
        const QPointF inside(4, 4);
        // The same point serves as local, window and global position, since the button has no real
        // place on a screen. sendEvent delivers before it returns, so the event can live on the
        // stack and the hover is in effect when the cell is drawn.
        QEnterEvent event(inside, inside, inside);
        QCoreApplication::sendEvent(&button, &event);
    }
    // Both setters run for every state, so a button is left down only for pressed and enabled for
    // all but disabled. Hovered and at rest get the same values here and differ only by the enter
    // event above.
    button.setDown(interaction == Interaction::pressed);
    button.setEnabled(interaction != Interaction::disabled);
}

// The names of the interaction states over the columns of a sheet.
void interactionHeaders(QPainter& painter, const GalleryScene& scene, int labelWidth, int columnWidth, int headerHeight)
{
    for (int column = 0; column < 4; ++column) {
        // The 12 pixel inset is the one the cells use, so a header starts at the same x as the
        // control below it. With labels 110 wide and columns 250 wide, column 2 starts at 110 +
        // 500 + 12 = 622.
        caption(painter, scene, QRectF(labelWidth + column * columnWidth + 12, 0, columnWidth, headerHeight),
            interactionName(interactions[column]));
    }
}

// One row of the primary button sheet. The name points at a string literal, which lives as long as
// the program, so copying a variant into the paint callback leaves no dangling pointer.
struct ButtonVariant {
    const char* name;
    PrimaryButtonContent content;
    bool fillsWidth = false;
};

// Lays out five content variants as rows against the four interaction states as columns. It is
// called once for each prominence, and the two entries share a component name and are told apart
// only by their state.
GalleryEntry buttonSheet(bool prominent)
{
    constexpr int labelWidth = 110;
    constexpr int columnWidth = 250;
    constexpr int rowHeight = 52;
    constexpr int headerHeight = 28;
    const std::vector<ButtonVariant> variants = {
        {"Title", {.title = QStringLiteral("Start monitoring")}},
        {"Symbol", {.title = QStringLiteral("Start monitoring"), .symbol = QStringLiteral("play.fill")}},
        {"Symbol and hint",
            {.title = QStringLiteral("Start monitoring"),
                .symbol = QStringLiteral("play.fill"),
                .shortcutHint = QStringLiteral("Ctrl+R")}},
        {"Hint", {.title = QStringLiteral("Take a break"), .shortcutHint = QStringLiteral("Ctrl+B")}},
        {"Fills width", {.title = QStringLiteral("Calibrate"), .symbol = QStringLiteral("scope")}, true},
    };
    // The height follows the number of variants, so a new row needs no other change: five rows
    // give 28 + 52 * 5 = 288.
    const int height = headerHeight + rowHeight * static_cast<int>(variants.size());
    return GalleryEntry{
        .component = QStringLiteral("primary-button"),
        .state = prominent ? QStringLiteral("prominent") : QStringLiteral("quiet"),
        .size = QSize(labelWidth + columnWidth * 4, height),
        .paint =
            [prominent, variants](QPainter& painter, const GalleryScene& scene) {
                // The callback outlives this function, so it holds its own copies of prominent and
                // variants. The layout constants are constexpr and are used only as values, so
                // they need no capture.
                interactionHeaders(painter, scene, labelWidth, columnWidth, headerHeight);
                int top = headerHeight;
                for (const ButtonVariant& variant : variants) {
                    caption(
                        painter, scene, QRectF(12, top, labelWidth - 12, rowHeight), QString::fromUtf8(variant.name));
                    for (int column = 0; column < 4; ++column) {
                        // A new button for each cell keeps hover, pressed or disabled state from
                        // carrying over to the next column.
                        PrimaryButton button(scene.kit, variant.content);
                        button.setProminent(prominent);
                        button.setFillsWidth(variant.fillsWidth);
                        enter(button, interactions[column]);
                        // Comes after the last state change and before the drawing, so that it
                        // acts on the state this cell is meant to show.
                        button.finishTransition();
                        // Asked for only after content, prominence, width mode and interaction are
                        // set, so the hint belongs to the button as drawn.
                        const QSize hint = button.sizeHint();
                        // A filling button has no natural width to show, so it gets the column
                        // less 12 on either side, 250 - 24 = 226. The others keep the width they
                        // ask for.
                        const int width = variant.fillsWidth ? columnWidth - 24 : hint.width();
                        // Centres the button in its row by its hinted height: a button 36 high in
                        // a row of 52 starts (52 - 36) / 2 = 8 below the row's top.
                        const QRect cell(labelWidth + column * columnWidth + 12, top + (rowHeight - hint.height()) / 2,
                            width, hint.height());
                        drawWidget(painter, scene, button, cell);
                    }
                    top += rowHeight;
                }
            },
    };
}

// A single row of toolbar buttons, one per interaction state, drawn at their own hinted size. It
// places its headers itself because it has no label column, which makes the sheet 130 * 4 + 24 =
// 544 wide with 12 free at both ends.
GalleryEntry settingsButtonSheet()
{
    constexpr int columnWidth = 130;
    return GalleryEntry{
        .component = QStringLiteral("settings-button"),
        .state = QStringLiteral("states"),
        .size = QSize(columnWidth * 4 + 24, 76),
        .paint =
            [](QPainter& painter, const GalleryScene& scene) {
                for (int column = 0; column < 4; ++column) {
                    // The header covers y 4 to 28 and the button starts at 34, which leaves 6
                    // between them. Columns start at 12, 142, 272 and 402.
                    const QRectF header(12 + column * columnWidth, 4, columnWidth, 24);
                    caption(painter, scene, header, interactionName(interactions[column]));
                    SettingsToolbarButton button(scene.kit);
                    enter(button, interactions[column]);
                    drawWidget(painter, scene, button, QRect(QPoint(12 + column * columnWidth, 34), button.sizeHint()));
                }
            },
    };
}

// Switches off and on in each interaction state, at the width a settings row gives them.
GalleryEntry toggleSwitchSheet()
{
    // These give a sheet of 70 + 260 * 4 = 1110 by 28 + 40 * 2 = 108. The 2 in the height stands
    // for the off and on rows, so a further row has to be counted there too.
    constexpr int labelWidth = 70;
    constexpr int columnWidth = 260;
    constexpr int rowHeight = 40;
    constexpr int headerHeight = 28;
    return GalleryEntry{
        .component = QStringLiteral("toggle-switch"),
        .state = QStringLiteral("states"),
        .size = QSize(labelWidth + columnWidth * 4, headerHeight + rowHeight * 2),
        .paint =
            [](QPainter& painter, const GalleryScene& scene) {
                interactionHeaders(painter, scene, labelWidth, columnWidth, headerHeight);
                for (const bool on : {false, true}) {
                    // The row comes from the value itself: off starts at 28, on at 68.
                    const int top = headerHeight + (on ? rowHeight : 0);
                    caption(painter, scene, QRectF(12, top, labelWidth - 12, rowHeight),
                        on ? QStringLiteral("On") : QStringLiteral("Off"));
                    for (int column = 0; column < 4; ++column) {
                        ToggleSwitch toggle(scene.kit, QStringLiteral("Launch Stelvane at login"));
                        // The checked state is set before the interaction, so the pointer state is
                        // applied to a switch that already has its final value.
                        toggle.setChecked(on);
                        enter(toggle, interactions[column]);
                        // Only the height comes from the hint. The width is the column less 24,
                        // here 236, because a settings row stretches the switch rather than
                        // letting it take its own width.
                        const int height = toggle.sizeHint().height();
                        drawWidget(painter, scene, toggle,
                            QRect(labelWidth + column * columnWidth + 12, top + (rowHeight - height) / 2,
                                columnWidth - 24, height));
                    }
                }
            },
    };
}

// Text buttons, plain and as a link, in each interaction state.
GalleryEntry textButtonSheet()
{
    // The columns must hold the longer link title as well as the short plain one, since the
    // buttons are drawn at their hinted size and nothing clips them to the column here.
    constexpr int labelWidth = 70;
    constexpr int columnWidth = 220;
    constexpr int rowHeight = 36;
    constexpr int headerHeight = 28;
    return GalleryEntry{
        .component = QStringLiteral("text-button"),
        .state = QStringLiteral("states"),
        .size = QSize(labelWidth + columnWidth * 4, headerHeight + rowHeight * 2),
        .paint =
            [](QPainter& painter, const GalleryScene& scene) {
                interactionHeaders(painter, scene, labelWidth, columnWidth, headerHeight);
                for (const auto style : {TextButtonStyle::plain, TextButtonStyle::link}) {
                    // This flag picks the row, the caption and the title together, so the three
                    // agree: plain sits at y 28 and link at 28 + 36 = 64.
                    const bool link = style == TextButtonStyle::link;
                    const int top = headerHeight + (link ? rowHeight : 0);
                    caption(painter, scene, QRectF(12, top, labelWidth - 12, rowHeight),
                        link ? QStringLiteral("Link") : QStringLiteral("Plain"));
                    for (int column = 0; column < 4; ++column) {
                        TextButton button(
                            link ? QStringLiteral("Open Notification Settings") : QStringLiteral("Back"), style);
                        enter(button, interactions[column]);
                        const QSize hint = button.sizeHint();
                        drawWidget(painter, scene, button,
                            QRect(QPoint(labelWidth + column * columnWidth + 12, top + (rowHeight - hint.height()) / 2),
                                hint));
                    }
                }
            },
    };
}

// Paints the glass look directly with its paint functions, without a widget, once untinted and
// once in teal. Two surfaces 240 wide with gaps of 20 fill the width: 20 + 240 + 20 + 240 + 20 =
// 540.
GalleryEntry glassSurfaceSheet()
{
    return GalleryEntry{
        .component = QStringLiteral("glass-surface"),
        .state = QStringLiteral("tint"),
        .size = QSize(540, 160),
        .paint =
            [](QPainter& painter, const GalleryScene& scene) {
                // An empty optional stands for no tint and goes to glassSurfaceLook as it is, so
                // both surfaces take the same path.
                const std::pair<const char*, std::optional<DynamicColor>> surfaces[]
                    = {{"No tint", std::nullopt}, {"Teal tint", Color::accentTeal}};
                qreal left = 20;
                for (const auto& [name, tint] : surfaces) {
                    const QRectF rect(left, 20, 240, 120);
                    const GlassSurfaceLook look = glassSurfaceLook(tint, scene.scheme);
                    // Background, text, border is the paint order, so the text lies over the fill
                    // and the border goes on last. Both glass calls take the same rect, the same
                    // 14 and the same look; changing one alone would make fill and edge disagree.
                    paintGlassBackground(painter, rect, 14, look);
                    painter.setFont(TypeRamp::font(TextStyle::headline));
                    painter.setPen(Color::primaryLabel.resolved(scene.scheme));
                    painter.drawText(
                        rect.adjusted(16, 16, -16, -16), Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8(name));
                    paintGlassBorder(painter, rect, 14, look);
                    left += 260;
                }
            },
    };
}

// A card's content as screens build it: a headline over a line of body text.
QWidget* sampleCardContent(const QString& headline, const QString& body)
{
    // The widget is returned without a parent, so the receiver has to take ownership. The layout
    // belongs to it from construction, and the labels become its children once the layout takes
    // them in.
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    for (const auto& [text, style] : {std::pair{headline, TextStyle::headline}, std::pair{body, TextStyle::body}}) {
        auto* label = new QLabel(text);
        // Without this a label guesses the format from its text, and a string that looks like
        // markup would be rendered instead of shown.
        label->setTextFormat(Qt::PlainText);
        label->setFont(TypeRamp::font(style));
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    return content;
}

// Shows the same content on a raised and a flat card, so the elevation is the only setting that
// differs. The cards start at 16 and 16 + 292 = 308, which leaves 16 between them and at both
// edges of the 600 wide sheet.
GalleryEntry cardSheet()
{
    return GalleryEntry{
        .component = QStringLiteral("card"),
        .state = QStringLiteral("elevation"),
        .size = QSize(600, 170),
        .paint =
            [](QPainter& painter, const GalleryScene& scene) {
                const std::pair<const char*, CardElevation> cards[]
                    = {{"Raised", CardElevation::raised}, {"Flat", CardElevation::flat}};
                int left = 16;
                for (const auto& [name, elevation] : cards) {
                    // Content is built anew for each card, since a widget can sit in only one
                    // parent at a time.
                    CardView card(sampleCardContent(
                                      QString::fromUtf8(name), QStringLiteral("Upright for 82% of 3 h 10 min today.")),
                        {.elevation = elevation});
                    drawWidget(painter, scene, card, QRect(left, 12, 276, 110));
                    // These captions are fixed text, not values read from the card, so a change to
                    // the shadow has to be repeated here by hand.
                    caption(painter, scene, QRectF(left + 5, 130, 260, 24),
                        elevation == CardElevation::raised ? QStringLiteral("Black at 0.12, blur 5, 2 down")
                                                           : QStringLiteral("No shadow"));
                    left += 292;
                }
            },
    };
}

// The rows of the pill sheet, in order. Error appears twice, with and without a message, to cover
// both forms of that state.
std::vector<std::pair<QString, AppConnectionState>> pillStates()
{
    return {
        {QStringLiteral("Disconnected"), AppConnectionState::disconnected()},
        {QStringLiteral("Ready"), AppConnectionState::ready()},
        {QStringLiteral("Calibrating"), AppConnectionState::calibrating()},
        {QStringLiteral("Monitoring"), AppConnectionState::monitoring()},
        {QStringLiteral("Warning"), AppConnectionState::warning()},
        {QStringLiteral("Paused"), AppConnectionState::paused()},
        {QStringLiteral("Error"), AppConnectionState::error(QStringLiteral("Motion access was denied."))},
        {QStringLiteral("Error, no message"), AppConnectionState::error(QString())},
    };
}

GalleryEntry pillSheet()
{
    constexpr int labelWidth = 130;
    constexpr int rowHeight = 32;
    // Counted from the same list the callback walks, so size and rows cannot drift apart: eight
    // states give a height of 28 + 8 * 32 = 284.
    const int rows = static_cast<int>(pillStates().size());
    return GalleryEntry{
        .component = QStringLiteral("connection-pill"),
        .state = QStringLiteral("states"),
        .size = QSize(labelWidth + 150 + 90, 28 + rows * rowHeight),
        .paint =
            [rowHeight](QPainter& painter, const GalleryScene& scene) {
                caption(painter, scene, QRectF(labelWidth, 0, 150, 28), QStringLiteral("Full"));
                caption(painter, scene, QRectF(labelWidth + 150, 0, 90, 28), QStringLiteral("Icon only"));
                int top = 28;
                // The list is rebuilt for each painting, and the loop keeps the temporary vector
                // alive until it ends, so the references to name and state stay valid.
                for (const auto& [name, state] : pillStates()) {
                    caption(painter, scene, QRectF(12, top, labelWidth - 12, rowHeight), name);
                    for (const bool iconOnly : {false, true}) {
                        ConnectionStatusPill pill(scene.kit);
                        pill.setState(state);
                        pill.setIconOnly(iconOnly);
                        // Read after the state and the icon-only mode are set, as either may
                        // change what the pill asks for. The full form starts at x 130 and the
                        // icon-only form at 280.
                        const QSize size = pill.sizeHint();
                        drawWidget(painter, scene, pill,
                            QRect(QPoint(labelWidth + (iconOnly ? 150 : 0), top + (rowHeight - size.height()) / 2),
                                size));
                    }
                    top += rowHeight;
                }
            },
    };
}

// A second entry for the pill, for an error too long to fit. It draws the pill at its hinted size
// and its tooltip text below, where the whole message can be read.
GalleryEntry longErrorSheet()
{
    return GalleryEntry{
        .component = QStringLiteral("connection-pill"),
        .state = QStringLiteral("long-error"),
        .size = QSize(420, 150),
        .paint =
            [](QPainter& painter, const GalleryScene& scene) {
                // The angle brackets and the ampersand are there on purpose: they are the
                // characters that would vanish or change if the message were taken for markup.
                const QString message = QStringLiteral(
                    "The motion service stopped answering: <org.example.Error.Timeout> after 25 s while "
                    "reading from \u201CStudio Headphones\u201D. Reconnect the headset & try again.");
                ConnectionStatusPill pill(scene.kit);
                pill.setState(AppConnectionState::error(message));
                drawWidget(painter, scene, pill, QRect(QPoint(12, 12), pill.sizeHint()));
                // Its tooltip, laid out the way Qt lays tooltips out: the markup shows as text.
                const QRectF tip(12, 44, 396, 94);
                painter.fillRect(tip, scene.palette.color(QPalette::ToolTipBase));
                QTextDocument document;
                document.setDefaultFont(TypeRamp::font(TextStyle::callout));
                // Leaves 8 free on both sides of the 396 wide box, so lines wrap at 380. The
                // translation below uses the same 8.
                document.setTextWidth(tip.width() - 16);
                // Qt's tooltips choose between rich and plain text by this test, so the sheet
                // makes the same choice from the tooltip string the pill really carries.
                if (Qt::mightBeRichText(pill.toolTip())) {
                    document.setHtml(pill.toolTip());
                } else {
                    document.setPlainText(pill.toolTip());
                }
                QAbstractTextDocumentLayout::PaintContext context;
                // Text without a colour of its own takes it from this palette, which keeps it
                // matched to the tooltip background filled above.
                context.palette.setColor(QPalette::Text, scene.palette.color(QPalette::ToolTipText));
                // The layout draws from the origin, so the painter is moved to the box. Save and
                // restore keep that shift from reaching later drawing.
                painter.save();
                painter.translate(tip.topLeft() + QPointF(8, 6));
                document.documentLayout()->draw(&painter, context);
                painter.restore();
            },
    };
}

} // namespace

// Appends to whatever the list already holds, in the order written here. Only descriptions are
// built at this point; painting happens when an entry's callback is called.
void addKitEntries(std::vector<GalleryEntry>& entries)
{
    entries.push_back(buttonSheet(true));
    entries.push_back(buttonSheet(false));
    entries.push_back(settingsButtonSheet());
    entries.push_back(toggleSwitchSheet());
    entries.push_back(textButtonSheet());
    entries.push_back(glassSurfaceSheet());
    entries.push_back(cardSheet());
    entries.push_back(pillSheet());
    entries.push_back(longErrorSheet());
}

} // namespace stelvane
