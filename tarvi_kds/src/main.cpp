// Entry point of the kitchen display: builds the services, loads the shell.
#include "app_options.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>

Q_IMPORT_QML_PLUGIN(Tarvi_UiPlugin)

namespace {

// A kiosk started without a screen (a service, an SSH session, CI) renders offscreen instead
// of aborting on a missing display.
void chooseOffscreenWithoutDisplay()
{
#if defined(Q_OS_LINUX)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY")
        && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        std::fprintf(stderr, "tarvi-kds: no display found, rendering offscreen\n");
    }
#endif
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == u"offscreen")
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
}

bool saveScreenshot(QQuickWindow* window, const QString& path)
{
    const QFileInfo info(path);
    QDir().mkpath(info.absolutePath());
    const QImage image = window->grabWindow();
    if (image.isNull() || !image.save(info.absoluteFilePath(), "PNG")) {
        std::fprintf(stderr, "tarvi-kds: could not write the screenshot to %s\n", qPrintable(info.absoluteFilePath()));
        return false;
    }
    std::printf("%s\n", qPrintable(info.absoluteFilePath()));
    return true;
}

// Without TZ, the C library looks at /etc/localtime again (a system call) on every local-time
// conversion, and every ticket time is one. Naming the system zone once keeps the zone the
// display started with; a change of the machine's zone applies at the next start.
void pinLocalTimeZone()
{
#if defined(Q_OS_LINUX) || defined(Q_OS_MACOS)
    if (qEnvironmentVariableIsEmpty("TZ") && QFileInfo::exists(QStringLiteral("/etc/localtime")))
        qputenv("TZ", ":/etc/localtime");
#endif
}

} // namespace

int main(int argc, char* argv[])
{
    pinLocalTimeZone();
    chooseOffscreenWithoutDisplay();
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("Tarvi KDS"));
    QGuiApplication::setOrganizationName(QStringLiteral("Tarvi"));
    QGuiApplication::setApplicationVersion(QStringLiteral(TARVI_VERSION));

    std::optional<int> exitCode;
    const AppOptions options = parseAppOptions(QGuiApplication::arguments(), &exitCode);
    if (exitCode)
        return *exitCode;

    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml")); // not a default import path before Qt 6.5
    int qmlWarnings = 0;
    QObject::connect(&engine, &QQmlApplicationEngine::warnings, &app,
        [&qmlWarnings](const QList<QQmlError>& warnings) { qmlWarnings += int(warnings.size()); });
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tarvi/Kds/qml/Main.qml")));
    auto* window = engine.rootObjects().isEmpty() ? nullptr : qobject_cast<QQuickWindow*>(engine.rootObjects().first());
    if (!window) {
        std::fprintf(stderr, "tarvi-kds: the shell could not be loaded\n");
        return 1;
    }

    if (options.selfTest) {
        QTimer::singleShot(500, &app, [&] {
            const bool ok = qmlWarnings == 0 && window->isVisible();
            std::printf("self-test: %s (%d QML warnings)\n", ok ? "ok" : "FAILED", qmlWarnings);
            QCoreApplication::exit(ok ? 0 : 1);
        });
    } else if (options.screenshotPath) {
        QTimer::singleShot(int(options.screenshotAfterSeconds * 1000), &app,
            [&] { QCoreApplication::exit(saveScreenshot(window, *options.screenshotPath) ? 0 : 1); });
    }
    return QGuiApplication::exec();
}
