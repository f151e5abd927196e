#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace stelvane {

// One short guided stretch offered during a movement break.
struct Stretch {
    QString id;
    QString title;
    qint64 durationSeconds = 0;
    QStringList instructions{};
    QString symbolName{};

    // The fixed catalogue of five, in the order breaks rotate through it.
    static const QList<Stretch>& catalog();

    friend bool operator==(const Stretch&, const Stretch&) = default;
};

} // namespace stelvane
