#pragma once

#include <QString>

#include <ostream>

// Failed text comparisons print the texts, not their code units.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}
