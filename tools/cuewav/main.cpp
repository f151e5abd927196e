// Writes one synthesised cue to a WAV file (mono, 32-bit float, 44.1 kHz), exactly the samples
// the cue player plays, so a person can listen to it or inspect it with an audio tool.
#include "app/services/Tone.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSaveFile>
#include <QStringList>
#include <QtEndian>

#include <cstdio>
#include <limits>

namespace {

// The rate asked of makeToneBuffer. The header takes its rate from the returned buffer, so the two
// agree even if this value changes.
constexpr double sampleRate = 44'100.0;

// Adds the bytes of one value in little-endian order, which RIFF requires whatever the host's byte
// order. Callers name T explicitly because it sets the field width: append<quint16>(bytes, 1) adds
// two bytes, while a deduced int would add four and shift all that follows.
template <class T>
void append(QByteArray& bytes, T value)
{
    const T little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(&little), sizeof little);
}

QByteArray floatWav(const stelvane::ToneBuffer& buffer)
{
    constexpr quint16 ieeeFloat = 3;
    constexpr quint16 bytesPerFrame = sizeof(float);
    const auto dataSize = static_cast<quint32>(buffer.frames.size() * bytesPerFrame);
    const auto rate = static_cast<quint32>(buffer.sampleRate);

    QByteArray bytes;
    bytes.append("RIFF");
    // The RIFF size counts everything after this field: 4 for "WAVE", 26 for fmt, 12 for fact and
    // 8 plus the samples for data. One second at 44,100 Hz has 176,400 bytes of samples, so the
    // field holds 176,450.
    append<quint32>(bytes, 4 + (8 + 18) + (8 + 4) + (8 + dataSize));
    bytes.append("WAVE");
    bytes.append("fmt ");
    // The format body is 18 bytes: 16 of common fields and a two-byte extension size, written last
    // as zero.
    append<quint32>(bytes, 18);
    append<quint16>(bytes, ieeeFloat);
    append<quint16>(bytes, 1);
    append<quint32>(bytes, rate);
    // Bytes per second, 44,100 × 4 = 176,400 for mono float.
    append<quint32>(bytes, rate * bytesPerFrame);
    append<quint16>(bytes, bytesPerFrame);
    append<quint16>(bytes, 32);
    append<quint16>(bytes, 0);
    // Non-PCM formats carry their frame count in a fact chunk.
    bytes.append("fact");
    append<quint32>(bytes, 4);
    append<quint32>(bytes, static_cast<quint32>(buffer.frames.size()));
    bytes.append("data");
    append<quint32>(bytes, dataSize);
    for (float sample : buffer.frames) {
        append<float>(bytes, sample);
    }
    return bytes;
}

int fail(const QString& message)
{
    std::fprintf(stderr, "stelvane-cue-wav: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList sounds;
    for (auto sound : stelvane::allCases<stelvane::BeepSound>()) {
        sounds << stelvane::toRaw(sound);
    }

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Writes a posture cue to a WAV file."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("sound"), sounds.join(QStringLiteral(", ")));
    parser.addPositionalArgument(QStringLiteral("file"), QStringLiteral("the WAV file to write"));
    parser.process(app);

    const QStringList arguments = parser.positionalArguments();
    if (arguments.size() != 2) {
        return fail(QStringLiteral("expected a sound and a file name; see --help"));
    }
    // An unknown name gives an empty result, so it has to be checked before the dereference below.
    const auto sound = stelvane::fromRaw<stelvane::BeepSound>(arguments[0]);
    if (!sound) {
        return fail(
            QStringLiteral("unknown sound \"%1\"; one of %2").arg(arguments[0], sounds.join(QStringLiteral(", "))));
    }
    const auto buffer = stelvane::makeToneBuffer(stelvane::ToneSpec::forSound(*sound), sampleRate);
    if (!buffer) {
        return fail(QStringLiteral("the cue could not be rendered"));
    }

    QSaveFile file(arguments[1]);
    // QSaveFile writes to a temporary file and replaces the target only in commit(), so a failed
    // open or write leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(floatWav(*buffer)) < 0 || !file.commit()) {
        return fail(QStringLiteral("writing %1 failed: %2").arg(arguments[1], file.errorString()));
    }
    return 0;
}
