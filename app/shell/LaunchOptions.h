#pragma once

#include "app/shell/ShortcutIntent.h"
#include "platform/motion/MotionFeedOptions.h"

#include <QString>
#include <QStringList>

#include <expected>

namespace stelvane {

// What the command line asks for. Help and version are answered before anything else runs; an
// intent is asked of the running copy, and this process then ends.
struct LaunchOptions {
    enum class Action { run, showHelp, showVersion, runIntent };
    Action action = Action::run;
    MotionFeedChoice motionFeed;
    // "--demo": the demo recording plays in a loop as a connected headset.
    bool demo = false;
    // "-screenshots": the dashboard shows demonstration values.
    bool screenshots = false;
    // "--background": no window opens at launch, and another running copy is left alone.
    bool background = false;
    // "--intent WORD", with the action runIntent.
    std::optional<ShortcutIntent> intent;
};

// A command line that cannot run: the one-line reason and the usage text.
struct LaunchOptionsError {
    QString message;
    QString usage;
    // The command line asks for an intent, which needs no display to refuse it.
    bool forIntent = false;
};

// Reads the arguments (the program name first, Qt's own options already taken out). The exact
// element "-screenshots" is taken out before the options are parsed, since it is no option in
// the parser's sense; anything the parser does not know, positional arguments and conflicting
// or malformed motion options are errors, and so are an intent word other than start, stop,
// break and score, and --intent beside any other option. `demoRecording` is the recording --demo plays.
std::expected<LaunchOptions, LaunchOptionsError> parseLaunchOptions(
    const QStringList& arguments, const QString& demoRecording = {});

// "--background", the element that asks for a launch with no window.
QString backgroundLaunchArgument();

// The options that give a relaunched copy the same head-motion feed and profile as the run of
// `options`: "--demo", or the recording (its path made absolute against `workingFolder`, as the
// new copy may start elsewhere) with its speed and loop, or a tracker port other than the
// default; the demo's speed too. Nothing for the default feed.
QStringList relaunchArguments(const LaunchOptions& options, const QString& workingFolder);

// The usage text, as --help prints it: the program named by the file name of `programPath`
// (the command line's first element), the options, and the four words of --intent.
QString launchUsage(const QString& programPath);

} // namespace stelvane
