/*
 * Turns the program's arguments into an AppOptions, or into an exit code when the program should
 * stop at once. The checks run in a fixed order: parse errors, help, version, then the option
 * values, so --help wins over a bad --after. The exit code is written only on a stop, so the
 * caller passes an empty optional and tests it before using the options. The application name and
 * version must be set beforehand, since the version text prints them.
 */
#include "app_options.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include <cstdio>

AppOptions parseAppOptions(const QStringList& arguments, std::optional<int>* exitCode)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tarvi KDS: kitchen display, satellite of the master till."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
        QStringLiteral("Render the window, save it as a PNG file and quit."), QStringLiteral("file"));
    const QCommandLineOption after(QStringLiteral("after"),
        QStringLiteral("Seconds to run before the screenshot (default 1)."), QStringLiteral("seconds"),
        QStringLiteral("1"));
    const QCommandLineOption selfTest(
        QStringLiteral("self-test"), QStringLiteral("Load every screen, show the shell and quit with a status."));
    parser.addOptions({screenshot, after, selfTest});

    AppOptions options;
    // parse() only reports errors, where process() would end the program itself; the decision to
    // exit stays with the caller.
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s\n\n%s", qPrintable(parser.errorText()), qPrintable(parser.helpText()));
        *exitCode = 2;
        return options;
    }
    if (parser.isSet(help)) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        *exitCode = 0;
        return options;
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", qPrintable(QCoreApplication::applicationName()),
            qPrintable(QCoreApplication::applicationVersion()));
        *exitCode = 0;
        return options;
    }
    if (parser.isSet(screenshot))
        options.screenshotPath = parser.value(screenshot);
    bool ok = false;
    // Without --after the declared default "1" is parsed here too, so no isSet test is needed. The
    // decimal sign is a point in every locale: "0.5" gives 0.5, while "0,5" is refused with exit
    // code 2.
    const double seconds = parser.value(after).toDouble(&ok);
    if (!ok || seconds < 0) {
        std::fprintf(stderr, "--after needs a number of seconds, got \"%s\"\n", qPrintable(parser.value(after)));
        *exitCode = 2;
        return options;
    }
    options.screenshotAfterSeconds = seconds;
    options.selfTest = parser.isSet(selfTest);
    return options;
}
