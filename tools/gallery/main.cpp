/*
 * Reads the command line, then goes through galleryEntries() and renders each chosen entry once
 * for each chosen appearance. A picture that fails is reported and counted but does not stop the
 * run, so one pass shows all the trouble. The exit code is 2 for a wrong command line and
 * otherwise comes from the counts at the end.
 */
#include "app/ui_kit/KitEnvironment.h"
#include "tools/gallery/Gallery.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <cstdio>

using namespace stelvane;

// Renders the registered components and screens to PNG files, offscreen, for people to look
// at: DIR/<component>/<state>-<appearance>.png. Exits 1 when a picture could not be written or
// drew the fallback glyph of an unknown symbol.
int main(int argc, char* argv[])
{
    // Has to happen before the QApplication is built, since that is when Qt picks its platform
    // plugin. A value already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("stelvane-gallery"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Renders the interface's components to PNG files."));
    parser.addHelpOption();
    const QCommandLineOption outOption(
        QStringLiteral("out"), QStringLiteral("Folder to write into."), QStringLiteral("DIR"));
    const QCommandLineOption appearanceOption(QStringLiteral("appearance"),
        QStringLiteral("light or dark; both when left out."), QStringLiteral("APPEARANCE"));
    const QCommandLineOption scaleOption(QStringLiteral("scale"),
        QStringLiteral("Device pixels per design point, 1 to 4."), QStringLiteral("N"), QStringLiteral("1"));
    const QCommandLineOption onlyOption(
        QStringLiteral("only"), QStringLiteral("Only this component, or component/state."), QStringLiteral("NAME"));
    parser.addOptions({outOption, appearanceOption, scaleOption, onlyOption});
    // Answers --help and unknown options itself by ending the program, so the code below sees only
    // options that parsed.
    parser.process(app);

    QTextStream err(stderr);
    if (!parser.isSet(outOption)) {
        err << "stelvane-gallery: --out DIR is required\n";
        return 2;
    }
    std::vector<ColorScheme> schemes = {ColorScheme::light, ColorScheme::dark};
    if (parser.isSet(appearanceOption)) {
        const QString appearance = parser.value(appearanceOption);
        if (appearance == QLatin1String("light")) {
            schemes = {ColorScheme::light};
        } else if (appearance == QLatin1String("dark")) {
            schemes = {ColorScheme::dark};
        } else {
            err << "stelvane-gallery: --appearance is light or dark\n";
            return 2;
        }
    }
    bool scaleIsNumber = false;
    // The option defaults to 1. Text such as 1.5 is no whole number and fails the conversion.
    const int scale = parser.value(scaleOption).toInt(&scaleIsNumber);
    if (!scaleIsNumber || scale < 1 || scale > 4) {
        err << "stelvane-gallery: --scale is a whole number from 1 to 4\n";
        return 2;
    }
    const QString only = parser.value(onlyOption);

    const QDir out(parser.value(outOption));
    // One kit serves the whole run, and it is made after the application object that fonts and
    // images rely on.
    KitEnvironment kit;
    QTextStream log(stdout);
    int written = 0;
    int failures = 0;
    for (const GalleryEntry& entry : galleryEntries()) {
        // Names must match in full: `type` or `type/styles` selects the text sheet, `typ` does
        // not.
        if (!only.isEmpty() && only != entry.component && only != entry.component + u'/' + entry.state) {
            continue;
        }
        for (const ColorScheme scheme : schemes) {
            int fallbacks = 0;
            const QImage image = renderGalleryEntry(entry, scheme, scale, kit, &fallbacks);
            const QString path = out.filePath(entry.fileName(scheme));
            // mkpath also succeeds when the folder is already there, so a second run writes over
            // the earlier pictures.
            if (!QDir().mkpath(QFileInfo(path).path()) || !image.save(path, "PNG")) {
                err << "stelvane-gallery: cannot write " << path << "\n";
                ++failures;
                continue;
            }
            // Such a picture is still saved, listed and counted as written; it only turns the exit
            // code to 1.
            if (fallbacks > 0) {
                err << "stelvane-gallery: " << path << " drew " << fallbacks << " unknown symbol(s)\n";
                ++failures;
            }
            // A line a picture as it is written, so whoever waits sees the progress.
            log << path << Qt::endl;
            ++written;
        }
    }
    if (written == 0) {
        err << "stelvane-gallery: nothing matches --only " << only << "\n";
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
