#pragma once

#include "app/ui_kit/DestructiveButton.h"
#include "shared/Color.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QString>
#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QVBoxLayout;

namespace stelvane {

class FormStepper;
class KitEnvironment;
class SettingsViewModel;
template <class T>
struct PlainSetting;

// Gives `widget` the colour of the scheme its palette shows in `role`; call again on each
// palette change. It changes the palette only when the colour differs, which ends the
// palette-change round it starts.
void followColour(QWidget& widget, QPalette::ColorRole role, DynamicColor color);
// The secondary label colour as the text colour.
void followSecondaryColour(QWidget& widget);

// An explanation under a control: footnote size, the secondary label colour, wrapped to the
// row's width and never cut, shown as plain text.
class FormNote final : public QLabel {
    Q_OBJECT
public:
    explicit FormNote(const QString& text = {}, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;
};

// One symbol of the registry, square, in a dynamic colour resolved against the palette.
class SymbolLabel final : public QWidget {
    Q_OBJECT
public:
    SymbolLabel(const KitEnvironment& kit, QString symbol, DynamicColor color, int size, QWidget* parent = nullptr);

    void setSymbol(const QString& symbol, DynamicColor color);
    const QString& symbol() const { return m_symbol; }

    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const KitEnvironment& m_kit;
    QString m_symbol;
    DynamicColor m_color;
    int m_size = 0;
};

// A button drawn as a link: its title in the palette's link colour (the secondary label colour
// while disabled), a pointing hand, and a focus ring from the keyboard.
class LinkButton final : public QAbstractButton {
    Q_OBJECT
public:
    explicit LinkButton(const QString& title, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One titled group of a grouped form: the title above a rounded panel whose rows stack with
// even spacing. A hidden row takes no space.
class FormSection final : public QWidget {
    Q_OBJECT
public:
    explicit FormSection(const QString& title, QWidget* parent = nullptr);

    // Adds `row` at the bottom of the panel and gives it back.
    template <class W>
    W* addRow(W* row)
    {
        addRowWidget(row);
        return row;
    }
    // A row of `label` on the leading side and `control` on the trailing side; the label names
    // the control for assistive technology. Disabling the row greys both.
    QWidget* addLabelled(const QString& label, QWidget* control);
    // A switch (a check box, the desktop's own) named `name` for tests and the gallery.
    QCheckBox* addSwitch(const QString& title, const QString& name);
    FormNote* addNote(const QString& text);
    // An explanation under the panel, in line with the title.
    FormNote* addFooter(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void addRowWidget(QWidget* row);

    QVBoxLayout* m_column = nullptr;
    QWidget* m_panel = nullptr;
    QVBoxLayout* m_rows = nullptr;
};

// A settings pane's body: titled sections in a column that scrolls vertically when it is
// taller than the pane, over the window colour; the scroll bar shows only then. A pane keeps no state: `refresh` shows
// the model's settings in place whenever they change, and every write the user makes goes through the model and is
// followed by a refresh, so a switch the model turned back shows that even when nothing was stored. Writes come only
// from the user's own signals (clicked, activated, stepped), so showing a value never writes it back.
class SettingsForm : public QScrollArea {
    Q_OBJECT
public:
    explicit SettingsForm(SettingsViewModel& model, QWidget* parent = nullptr);

    FormSection* addSection(const QString& title);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // Shows the settings as they are now; a pane calls it once it is built.
    virtual void refresh() = 0;
    // The model, or none once it is gone.
    SettingsViewModel* liveModel() const;
    // For a pane laid out its own way rather than in sections: the column's margin on every
    // edge and the room between its items, and an item added under the others.
    void setColumnSpacing(int margin, int spacing);
    void addToColumn(QWidget* widget);

    void onToggle(QAbstractButton* box, std::function<void(SettingsViewModel&, bool on)> write);
    void onToggle(QAbstractButton* box, PlainSetting<bool> setting);
    // The picked entry's item data.
    void onPick(QComboBox* picker, std::function<void(SettingsViewModel&, const QVariant& value)> write);
    void onStep(FormStepper* stepper, std::function<void(SettingsViewModel&, int value)> write);
    void onPress(QAbstractButton* button, std::function<void(SettingsViewModel&)> action);

private:
    void applyWrite(const std::function<void(SettingsViewModel&)>& change);
    // Shows the scroll bar exactly when the column at the full width is taller than the pane.
    void fitScrollBar();

    QPointer<SettingsViewModel> m_model;
    QVBoxLayout* m_column = nullptr;
};

} // namespace stelvane
