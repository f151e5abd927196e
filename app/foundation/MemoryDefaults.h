#pragma once

#include "app/foundation/Defaults.h"

#include <QHash>

namespace stelvane {

// Defaults kept in memory only; for tests and for suites that cannot be opened.
class MemoryDefaults final : public Defaults {
public:
    bool contains(const QString& key) const override;
    void remove(const QString& key) override;

protected:
    std::optional<QVariant> value(const QString& key) const override;
    void setValue(const QString& key, const QVariant& value) override;

private:
    QHash<QString, QVariant> m_values;
};

} // namespace stelvane
