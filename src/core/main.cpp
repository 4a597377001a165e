// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main.h"
#include "Globals.h"
#include "SingleInstance.h"
#include "SystemEnvironment.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QMessageBox>
#include <QSessionManager>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <exception>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

// Reports an exception that escaped an event handler instead of ending the program.
class TallybirdApplication : public QApplication {
public:
    using QApplication::QApplication;

    bool notify(QObject* receiver, QEvent* event) override
    {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            Report(QString::fromLocal8Bit(error.what()));
        } catch (...) {
            Report(QStringLiteral("An unknown error occurred."));
        }
        return false;
    }

private:
    void Report(const QString& text) { QMessageBox::critical(activeWindow(), ProgramName, text); }
};

// Parses the command line before any window system is touched, so --help and --version work
// without a display. Returns an exit code, or -1 to go on.
int HandleCommandLine(int argc, char* argv[])
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Tallybird meters the download and upload of every network interface, once a second."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return 2;
    }
    if (parser.isSet(help)) {
        // Without an application object the parser cannot name the program itself.
        const QString program = QFileInfo(arguments.constFirst()).fileName();
        std::printf("%s", qPrintable(parser.helpText().replace(QStringLiteral("<executable_name>"), program)));
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", qPrintable(ProgramName), qPrintable(ProgramVersion));
        return 0;
    }
    return -1;
}

#ifdef Q_OS_UNIX
int SignalPipe[2] = {-1, -1};

void OnTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(SignalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT reach the event loop through a self-pipe and take the Exit path.
void RouteTerminationSignals(TfmMain& window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalPipe) != 0)
        return;
    ::fcntl(SignalPipe[1], F_SETFL, O_NONBLOCK);
    auto* notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(SignalPipe[0], &byte, 1);
        window.ExitOnRequest();
    });
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}
#endif

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication::setApplicationName(ProgramName);
    QCoreApplication::setApplicationVersion(ProgramVersion);
    if (const int code = HandleCommandLine(argc, argv); code >= 0)
        return code;

#ifdef Q_OS_LINUX
    // Wayland lets no window place itself or stay on top; XWayland serves the xcb platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
#endif

    TallybirdApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    SystemEnvironment environment;
    QDir().mkpath(environment.DataFolder());
    SingleInstance instance(environment.DataFolder());
    if (!instance.TryLock()) {
        if (!instance.ActivateRunning())
            std::fprintf(stderr, "Tallybird is already running.\n");
        return 0;
    }

    TfmMain window(environment);
    QObject::connect(&instance, &SingleInstance::ActivationRequested, &window, &TfmMain::ShowMainWindow);
    QObject::connect(&window, &TfmMain::ExitCompleted, &app, [&window] { QCoreApplication::exit(window.ExitCode()); });

#ifdef Q_OS_UNIX
    RouteTerminationSignals(window);
#endif
    // The end of the desktop session saves what Exit would save.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.ExitOnRequest(); });

    window.ShowAtStart();
    return app.exec();
}
