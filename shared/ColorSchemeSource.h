#pragma once

#include "shared/Color.h"

#include <QObject>

#include <optional>

namespace stelvane {

// The desktop's preferred colour scheme, where the desktop states one.
class ColorSchemeSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~ColorSchemeSource() override = default;

    // Nothing while no preference is known.
    virtual std::optional<ColorScheme> preferredScheme() const = 0;

Q_SIGNALS:
    void preferredSchemeChanged();
};

} // namespace stelvane
