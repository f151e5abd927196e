/*
 * Keeps each widget's accessible texts, role and flags as dynamic properties on the widget itself,
 * and installs a factory through which Qt builds elements that read them back. A widget with a
 * role property gets a childless element; a plain QWidget gets one that skips hidden children;
 * others keep Qt's own. The setters store the new property first and announce it afterwards, so a
 * client that asks back on the event already reads the new state.
 */
#include "app/ui_kit/Accessibility.h"

#include <QAbstractButton>
#include <QAccessibleWidget>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace stelvane::Accessibility {

namespace {

// Dynamic properties need no common base class. A valid role property is what marks a widget as
// described, both for the factory and for describe().
const char* const nameProperty = "stelvaneAccessibleName";
const char* const valueProperty = "stelvaneAccessibleValue";
const char* const hintProperty = "stelvaneAccessibleHint";
const char* const roleProperty = "stelvaneAccessibleRole";
const char* const selectedProperty = "stelvaneAccessibleSelected";
const char* const hiddenProperty = "stelvaneAccessibleHidden";

bool hiddenObject(const QObject* object)
{
    // A property that was never set converts to false, so unmarked objects count as shown.
    return object && object->property(hiddenProperty).toBool();
}

// Reads the texts from the widget on every question, so later changes need no new interface.
class DescribedElement : public QAccessibleWidget {
public:
    DescribedElement(QWidget* widget, QAccessible::Role role)
        : QAccessibleWidget(widget, role)
    {
        // Lets Qt report the objects connected to the button's click as controlled by it.
        if (qobject_cast<QAbstractButton*>(widget)) {
            addControllingSignal(QStringLiteral("clicked(bool)"));
        }
    }

    // Read at every question too: a reused element (a calendar cell that turns into a day of
    // the next month) can change its role after Qt made its interface.
    QAccessible::Role role() const override
    {
        return static_cast<QAccessible::Role>(widget()->property(roleProperty).toInt());
    }

    QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name:
            return widget()->property(nameProperty).toString();
        case QAccessible::Value:
            return widget()->property(valueProperty).toString();
        case QAccessible::Description:
            return widget()->property(hintProperty).toString();
        default:
            return QAccessibleWidget::text(kind);
        }
    }

    // A checkable button (a switch) tells whether it is on.
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        if (auto* button = qobject_cast<QAbstractButton*>(widget()); button && button->isCheckable()) {
            state.checkable = true;
            state.checked = button->isChecked();
        }
        if (widget()->property(selectedProperty).toBool()) {
            state.selectable = true;
            state.selected = true;
        }
        return state;
    }

    // All four child queries agree that there are none, so widgets nested inside cannot be reached
    // by index or by position.
    int childCount() const override { return 0; }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        // Put first, ahead of the actions Qt offers itself, and left out while the button is
        // disabled, matching the check in doAction().
        if (qobject_cast<QAbstractButton*>(widget()) && widget()->isEnabled()) {
            names.prepend(pressAction());
        }
        return names;
    }

    void doAction(const QString& action) override
    {
        auto* button = qobject_cast<QAbstractButton*>(widget());
        if (button && action == pressAction() && button->isEnabled()) {
            // A click from code takes the button's usual path: a checkable one toggles, and
            // clicked is emitted.
            button->click();
            return;
        }
        QAccessibleWidget::doAction(action);
    }
};

// The element of a plain widget: Qt's own, without the children that are hidden. Hidden is read
// at every question, as a reused calendar cell can turn from a day into a placeholder and back.
class ContainerElement : public QAccessibleWidget {
public:
    using QAccessibleWidget::QAccessibleWidget;

    int childCount() const override { return static_cast<int>(shownChildren().size()); }

    // Indexes count shown children only. With three children of which the second is hidden,
    // childCount() is 2, index 1 gives the third child and index 2 gives null.
    QAccessibleInterface* child(int index) const override
    {
        const std::vector<QAccessibleInterface*> shown = shownChildren();
        return index >= 0 && static_cast<std::size_t>(index) < shown.size() ? shown[static_cast<std::size_t>(index)]
                                                                            : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        const std::vector<QAccessibleInterface*> shown = shownChildren();
        // Compared by the object behind the element, not by interface address. The result is a
        // position among shown children, so it fits child(); a hidden child gives -1.
        const auto found = std::find_if(shown.begin(), shown.end(),
            [child](const QAccessibleInterface* element) { return child && element->object() == child->object(); });
        return found == shown.end() ? -1 : static_cast<int>(found - shown.begin());
    }

private:
    // The children Qt lists (no windows, menus or focus frames), in its order.
    std::vector<QAccessibleInterface*> shownChildren() const
    {
        std::vector<QAccessibleInterface*> shown;
        const int count = QAccessibleWidget::childCount();
        for (int i = 0; i < count; ++i) {
            QAccessibleInterface* element = QAccessibleWidget::child(i);
            if (element && !hiddenObject(element->object())) {
                shown.push_back(element);
            }
        }
        return shown;
    }
};

// Qt asks with the most derived class name first and then with each base, so the role check
// catches a described widget before Qt's element for its class, such as a button, is considered.
// Null passes the question on. Qt owns the returned interface.
QAccessibleInterface* elementFactory(const QString& className, QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget) {
        return nullptr;
    }
    if (widget->property(roleProperty).isValid()) {
        return new DescribedElement(widget, static_cast<QAccessible::Role>(widget->property(roleProperty).toInt()));
    }
    // Asked about the class QWidget itself, Qt has found no element for any class the widget
    // derives from: it is a plain widget, which Qt would give a QAccessibleWidget as well.
    if (className == QLatin1String("QWidget")) {
        return new ContainerElement(widget);
    }
    return nullptr;
}

void installFactory()
{
    // The initializer of a local static runs once, however many widgets are described or hidden.
    static const bool installed = [] {
        QAccessible::installFactory(elementFactory);
        return true;
    }();
    Q_UNUSED(installed);
}

void announce(QWidget& widget, QAccessible::Event event)
{
    QAccessibleEvent change(&widget, event);
    QAccessible::updateAccessibility(&change);
}

} // namespace

void describe(QWidget& widget, const AccessibleText& text, QAccessible::Role role)
{
    // Must come before Qt makes the widget's interface: Qt caches it, and a factory installed
    // later would not replace it.
    installFactory();

    // The first description is stored silently, as there is no earlier text to have changed. The
    // old texts are read here because the setters below overwrite them.
    const bool first = !widget.property(roleProperty).isValid();
    const QString oldName = widget.property(nameProperty).toString();
    const QString oldValue = widget.property(valueProperty).toString();
    const QString oldHint = widget.property(hintProperty).toString();
    widget.setProperty(roleProperty, static_cast<int>(role));
    widget.setProperty(nameProperty, text.name);
    widget.setProperty(valueProperty, text.value);
    widget.setProperty(hintProperty, text.hint);
    if (first) {
        return;
    }
    // Each text is compared on its own: if only the value goes from "3" to "4", just the value
    // event is sent, and repeating the same texts sends nothing. A new role is stored without an
    // announcement.
    if (oldName != text.name) {
        announce(widget, QAccessible::NameChanged);
    }
    if (oldValue != text.value) {
        QAccessibleValueChangeEvent change(&widget, text.value);
        QAccessible::updateAccessibility(&change);
    }
    if (oldHint != text.hint) {
        announce(widget, QAccessible::DescriptionChanged);
    }
}

void setSelected(QWidget& widget, bool selected)
{
    // An unset property reads as false, so deselecting a widget that was never selected announces
    // nothing.
    if (widget.property(selectedProperty).toBool() == selected) {
        return;
    }
    widget.setProperty(selectedProperty, selected);
    QAccessible::State changed;
    // The flag names which state changed, not its new value, so it is true for deselecting too;
    // clients read the value from state().
    changed.selected = true;
    QAccessibleStateChangeEvent change(&widget, changed);
    QAccessible::updateAccessibility(&change);
}

void setHidden(QWidget& widget, bool hidden)
{
    // The parent's filtering element comes from the factory, which may not be installed yet if
    // nothing has been described.
    installFactory();
    if (isHidden(widget) == hidden) {
        return;
    }
    widget.setProperty(hiddenProperty, hidden);
    announce(widget, hidden ? QAccessible::ObjectHide : QAccessible::ObjectShow);
}

bool isHidden(const QWidget& widget)
{
    return hiddenObject(&widget);
}

} // namespace stelvane::Accessibility

namespace stelvane {

AccessibleRegion::AccessibleRegion(const AccessibleText& text, QAccessible::Role role, QWidget* parent)
    : QWidget(parent)
    , m_role(role)
{
    // Lets clicks reach the widget underneath, which painted what this region describes; the lines
    // below keep it from painting a background or taking keyboard focus.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    Accessibility::describe(*this, text, role);
}

void AccessibleRegion::setText(const AccessibleText& text)
{
    // Passes the role given at construction, since describe() writes the role on each call; only
    // texts that differ are announced.
    Accessibility::describe(*this, text, m_role);
}

} // namespace stelvane
