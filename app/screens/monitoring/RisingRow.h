#pragma once

#include <QWidget>

namespace stelvane {

// Holds one widget that fades in and rises into place. While it is not fully opaque the row
// draws a picture of the content `offset` points below its place (cut at the row's bottom) at
// `opacity`, and the content itself stays hidden; fully opaque, the content shows as itself,
// `offset` points down. The row's size follows the content's.
class RisingRow : public QWidget {
    Q_OBJECT
public:
    explicit RisingRow(QWidget* content, QWidget* parent = nullptr);

    QWidget& content() const { return *m_content; }
    qreal opacity() const { return m_opacity; }
    qreal offset() const { return m_offset; }
    void setOpacity(qreal opacity);
    void setOffset(qreal offset);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();

    QWidget* m_content;
    qreal m_opacity = 1;
    qreal m_offset = 0;
};

} // namespace stelvane
