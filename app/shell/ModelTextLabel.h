#pragma once

#include <QLabel>

#include <functional>

namespace stelvane {

class ScreenModel;

// Interim plain text for a slot whose screen has not landed: the lines `text` writes from a
// screen model, written again on every changed() of the model and set only when they differ.
class ModelTextLabel final : public QLabel {
    Q_OBJECT
public:
    // `model` must outlive the label.
    ModelTextLabel(const ScreenModel& model, std::function<QString()> text, QWidget* parent = nullptr);

private:
    void showText();

    std::function<QString()> m_text;
};

} // namespace stelvane
