#pragma once

#include <QPushButton>

namespace stelvane {

// A push button whose title is drawn in the destructive colour of the scheme it is shown in:
// the buttons that throw data away, and the confirming button of their confirmations. While
// disabled it writes in the scheme's disabled button text, as every other button does.
class DestructiveButton final : public QPushButton {
    Q_OBJECT
public:
    explicit DestructiveButton(const QString& title, QWidget* parent = nullptr);

protected:
    void changeEvent(QEvent* event) override;

private:
    void followScheme();
};

} // namespace stelvane
