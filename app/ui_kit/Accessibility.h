#pragma once

#include <QAccessible>
#include <QString>

class QWidget;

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

} // namespace Accessibility

} // namespace stelvane
