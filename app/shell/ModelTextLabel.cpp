/*
 * Shows text computed by a caller's function, once at construction and then on each change of the
 * model.
 */
#include "app/shell/ModelTextLabel.h"

#include "app/screen_models/ScreenModel.h"

namespace stelvane {

ModelTextLabel::ModelTextLabel(const ScreenModel& model, std::function<QString()> text, QWidget* parent)
    : QLabel(parent)
    , m_text(std::move(text))
{
    // Plain text keeps Qt from interpreting markup-like characters in the text.
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    showText();
    connect(&model, &ScreenModel::changed, this, &ModelTextLabel::showText);
}

void ModelTextLabel::showText()
{
    // Called unchecked, so the constructor needs a non-empty function.
    const QString text = m_text();
    if (text != this->text()) {
        setText(text);
    }
}

} // namespace stelvane
