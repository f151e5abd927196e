#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTest>

#include <optional>

namespace stelvane::test {

// How a RecordingProgram was started.
struct ProgramStart {
    QString program;
    QStringList arguments;
    QProcessEnvironment environment;
};

// A stand-in for a program the app starts (the desktop's opener, a settings program): a shell
// script `name` in `folder` that writes down its path, its arguments and its whole environment,
// NUL-separated, and puts the record in place in one step.
class RecordingProgram {
public:
    RecordingProgram(const QString& folder, const QString& name)
        : m_path(QDir(folder).filePath(name))
        , m_record(QDir(folder).filePath(name + QStringLiteral(".started")))
    {
        QFile script(m_path);
        m_ready = script.open(QIODevice::WriteOnly)
            && script.write(QStringLiteral("#!/bin/sh\n"
                                           "record='%1'\n"
                                           "{ printf '%s\\0%s\\0' \"$0\" \"$#\"\n"
                                           "  for argument in \"$@\"; do printf '%s\\0' \"$argument\"; done\n"
                                           "  env -0; } > \"$record.part\" && mv \"$record.part\" \"$record\"\n")
                       .arg(m_record)
                       .toUtf8())
                > 0
            && script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }

    bool isReady() const { return m_ready; }
    const QString& path() const { return m_path; }

    // The next start, once it has written its record; nothing when none came within the limit.
    std::optional<ProgramStart> waitForStart(int limitMs = 60'000)
    {
        if (!QTest::qWaitFor([this] { return QFile::exists(m_record); }, limitMs)) {
            return std::nullopt;
        }
        QFile file(m_record);
        if (!file.open(QIODevice::ReadOnly)) {
            return std::nullopt;
        }
        const QList<QByteArray> fields = file.readAll().split('\0');
        file.remove();
        const qsizetype count = fields.value(1).toLongLong();
        if (fields.size() < count + 2) {
            return std::nullopt;
        }
        ProgramStart start{QString::fromLocal8Bit(fields[0]), {}, {}};
        for (qsizetype index = 2; index < fields.size(); ++index) {
            const QString field = QString::fromLocal8Bit(fields[index]);
            if (index < count + 2) {
                start.arguments.append(field);
            } else if (const qsizetype equals = field.indexOf(u'='); equals > 0) {
                start.environment.insert(field.left(equals), field.mid(equals + 1));
            }
        }
        return start;
    }

private:
    QString m_path;
    QString m_record;
    bool m_ready = false;
};

} // namespace stelvane::test
