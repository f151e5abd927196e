#pragma once

#include <QAbstractButton>
#include <QString>

namespace stelvane {

class KitEnvironment;

// A month header's borderless paging button: a chevron, dimmed while disabled. Spoken by its
// label; its tooltip is the help text, or the label when there is none.
class CalendarPageButton : public QAbstractButton {
    Q_OBJECT
public:
    CalendarPageButton(const KitEnvironment& kit, QString symbol, const QString& label, const QString& help = {},
        QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const KitEnvironment& m_kit;
    QString m_symbol;
};

} // namespace stelvane
