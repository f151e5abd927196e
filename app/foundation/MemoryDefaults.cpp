/*
 * Each call goes to one hash held in the object, so values last only as long as it does; a key
 * stored with an invalid QVariant still counts as present.
 */
#include "app/foundation/MemoryDefaults.h"

namespace stelvane {

bool MemoryDefaults::contains(const QString& key) const
{
    return m_values.contains(key);
}

void MemoryDefaults::remove(const QString& key)
{
    m_values.remove(key);
}

std::optional<QVariant> MemoryDefaults::value(const QString& key) const
{
    const auto found = m_values.constFind(key);
    if (found == m_values.cend()) {
        return std::nullopt;
    }
    return *found;
}

void MemoryDefaults::setValue(const QString& key, const QVariant& stored)
{
    m_values.insert(key, stored);
}

} // namespace stelvane
