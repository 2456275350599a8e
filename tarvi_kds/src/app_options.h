#pragma once
// Command-line options of the display. The display needs none; these serve installers, docs
// and tests.

#include <QString>
#include <QStringList>

#include <optional>

struct AppOptions {
    std::optional<QString> screenshotPath {}; ///< render, save the window as PNG, quit
    double screenshotAfterSeconds = 1.0; ///< how long to run before the screenshot
    bool selfTest = false; ///< load every QML file, show the shell, quit with a status
};

/// Parses the arguments (the program name first). Prints help, the version or an error and
/// returns an exit code in `exitCode` when the program should stop at once.
AppOptions parseAppOptions(const QStringList& arguments, std::optional<int>* exitCode);
