#pragma once

#include <QAbstractButton>

namespace stelvane {

// The sign-in provider's button: 220 × 30, its label on a solid rounded plate, black in the
// light scheme and white in the dark one.
class SignInButton final : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr QSize size{220, 30};
    static inline const QString title = QStringLiteral("Sign in with Apple");

    explicit SignInButton(QWidget* parent = nullptr);

    QSize sizeHint() const override { return size; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace stelvane
