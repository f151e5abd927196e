#pragma once

#include <QAccessible>
#include <QString>
#include <QWidget>

namespace stelvane {

// What assistive technology reads for one kit element.
struct AccessibleText {
    QString name = {};
    QString value = {};
    QString hint = {};

    friend bool operator==(const AccessibleText&, const AccessibleText&) = default;
};

namespace Accessibility {

// Gives `widget` this name, value and hint (QAccessible Name, Value and Description) and makes
// it one element without children, whatever it paints. Call it from the widget's constructor
// before anything asks for its accessible interface, then again whenever a text changes: the
// changes are announced through QAccessible::updateAccessibility.
void describe(QWidget& widget, const AccessibleText& text, QAccessible::Role role);

// Marks a described element as selected (a chosen day of a calendar), announcing a change.
void setSelected(QWidget& widget, bool selected);

// Leaves `widget`, and everything inside it, out of the accessibility tree (or brings it back):
// the element of its parent lists only the parent's other children, so assistive technology
// meets no nameless element where a decoration or a placeholder is painted. The parent must be
// a plain widget (a container, a grid, a card); Qt's own elements of a frame or a scroll area
// keep listing all their children. A change is announced as the element hiding or showing.
void setHidden(QWidget& widget, bool hidden = true);
bool isHidden(const QWidget& widget);

} // namespace Accessibility

// A child that draws nothing and lets the pointer through, laid over part of a drawing that
// assistive technology reads as an element of its own (one row of a painted list, say). The
// parent places it over what it paints.
class AccessibleRegion : public QWidget {
    Q_OBJECT
public:
    AccessibleRegion(const AccessibleText& text, QAccessible::Role role, QWidget* parent);

    void setText(const AccessibleText& text);

private:
    QAccessible::Role m_role;
};

} // namespace stelvane
