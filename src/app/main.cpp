// SPDX-License-Identifier: GPL-3.0-or-later
#include "Main.h"
#include "DialogSkin.h"
#include "Globals.h"
#include "InterfaceReport.h"
#ifdef Q_OS_LINUX
#include "LocalZoneFileLinux.h"
#endif
#include "LogFile.h"
#include "ProgramIcon.h"
#include "SafeWrite.h"
#include "Settings.h"
#include "SingleInstance.h"
#include "SystemEnvironment.h"
#include "TransferQuota.h"
#include "UsageReport.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <thread>

#ifdef Q_OS_LINUX
#include <fontconfig/fontconfig.h>
#endif
#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_LINUX
// The system's time zone, where glibc looks when TZ is unset.
constexpr char SystemZoneFile[] = "/etc/localtime";
#endif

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
    void Report(const QString& text) { SkinnedMessageBox(activeWindow(), QMessageBox::Critical, text); }
};

// A report on standard output; 1 when it cannot be written.
int PrintOut(const QByteArray& report)
{
    if (std::fwrite(report.constData(), 1, size_t(report.size()), stdout) != size_t(report.size()) ||
        std::fflush(stdout) != 0) {
        std::fprintf(stderr, "tallybird: the report cannot be written: %s\n", std::strerror(errno));
        return 1;
    }
    return 0;
}

// The usage report from the session log, with the quota from the quota and settings files, all
// read and never written: no file is created, changed, cut back or moved aside. 1 when the log
// or the output cannot be used.
int PrintReport(bool json)
{
    const QString folder = SystemDataFolder();
    RecordList records(folder);
    try {
        records.ReadLog();
    } catch (const LogFileError& error) {
        std::fprintf(stderr, "tallybird: %s\n", error.what());
        return 1;
    }
    const QDateTime now = QDateTime::currentDateTime();
    SettingsRecord settings;
    if (!SettingsStore(folder, {}, {}).LoadSettings(settings))
        SettingsStore::ApplyDefaultSettings(settings, now.date());
    TransferQuota quota([](const QString&) {});
    quota.LoadQuotaFile(folder + TransferQuota::FileName);
    quota.QuotaStartDay = settings.QuotaStartDay;
    const QuotaStanding standing = quota.Standing(records, now);
    return PrintOut(json ? UsageReport::ReportJson(records, now.date(), standing)
                         : UsageReport::ReportText(records, now.date(), standing).toLocal8Bit());
}

// One reading of the interface table, classified as "All Connections (Adapters)" counts it.
int PrintInterfaces(bool json)
{
    const std::unique_ptr<InterfaceTable> table = CreateSystemInterfaceTable();
    std::vector<InterfaceRow> rows;
    if (const int result = table->ReadInterfaceTable(rows); result != TableResult::Success) {
        std::fprintf(stderr, "tallybird: the interface table cannot be read (error %d)\n", result);
        return 1;
    }
    return PrintOut(json ? InterfaceReport::ReportJson(rows, *table)
                         : InterfaceReport::ReportText(rows, *table).toLocal8Bit());
}

// Parses the command line before any window system is touched, so --help, --version, --report
// and --interfaces work without a display. Returns an exit code, or -1 to go on.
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
    const QCommandLineOption report(
        QStringLiteral("report"),
        QStringLiteral("Print the download, upload, total and duration of today, this week, this month and this year, "
                       "and the megabytes of the last 7 active days, from the session log, and, while the quota "
                       "is on, its use in this period, then exit. The log, the quota file and the settings file "
                       "are only read: nothing is created, changed or moved. A running Tallybird writes its "
                       "session in progress to the log every five minutes, so that session counts as of its "
                       "last write, at most five minutes old. Exit status 1 when the log cannot be read."));
    const QCommandLineOption interfaces(
        QStringLiteral("interfaces"),
        QStringLiteral("Print each network interface with its kind, whether \"All Connections (Adapters)\" counts "
                       "it and why, and the bytes it has received and sent, then exit. Bridges, virtual cables, "
                       "tunnels and other interfaces that carry bytes again are left out, so that each byte is "
                       "counted once. Exit status 1 when the interfaces cannot be read."));
    const QCommandLineOption json(
        QStringLiteral("json"),
        QStringLiteral("With --report: print the report as one JSON object, byte counts and seconds as whole "
                       "numbers, dates as YYYY-MM-DD, the quota under \"quota\". With --interfaces: print one JSON "
                       "array with an object per interface: name, kind, counted, reason, rx_bytes, tx_bytes."));
    parser.addOption(report);
    parser.addOption(interfaces);
    parser.addOption(json);
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s\n", qPrintable(parser.errorText()));
        return 2;
    }
    // --help-all, which the help option brings, has no Qt options to add before the application exists.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        // Without an application object the parser cannot name the program itself.
        const QString program = QFileInfo(arguments.constFirst()).fileName();
        std::printf("%s", qPrintable(parser.helpText().replace(QStringLiteral("<executable_name>"), program)));
        return 0;
    }
    if (parser.isSet(version)) {
        std::printf("%s %s\n", qPrintable(ProgramName), qPrintable(ProgramVersion));
        return 0;
    }
    if (parser.isSet(json) && !parser.isSet(report) && !parser.isSet(interfaces)) {
        std::fprintf(stderr, "tallybird: --json goes with --report or --interfaces\n");
        return 2;
    }
    if (parser.isSet(report) && parser.isSet(interfaces)) {
        std::fprintf(stderr, "tallybird: --report and --interfaces go alone\n");
        return 2;
    }
    if (parser.isSet(report))
        return PrintReport(parser.isSet(json));
    if (parser.isSet(interfaces))
        return PrintInterfaces(parser.isSet(json));
    return -1;
}

#ifdef Q_OS_UNIX
int SignalPipe[2] = {-1, -1};

void OnTerminationSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(SignalPipe[1], &byte, 1);
}

// SIGTERM and SIGINT are caught from the first moment on: one that arrives while the program
// starts waits in a pipe until the event loop takes the exit path, which finishes the session
// record the start-up has opened.
void CatchTerminationSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, SignalPipe) != 0)
        return;
    ::fcntl(SignalPipe[1], F_SETFL, O_NONBLOCK);
    struct sigaction action = {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

// Until the window takes them over, the signals are read only while a start-up message box
// waits (no other event loop runs before the window's), and nothing is held yet that the exit
// path would save: a termination request then ends the program at once.
std::unique_ptr<QSocketNotifier> EndOnTerminationSignals()
{
    if (SignalPipe[0] < 0)
        return nullptr;
    auto notifier = std::make_unique<QSocketNotifier>(SignalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [] { std::_Exit(0); });
    return notifier;
}

void RouteTerminationSignals(TfmMain& window)
{
    if (SignalPipe[0] < 0)
        return;
    auto* notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [&window] {
        char byte;
        [[maybe_unused]] const ssize_t read = ::read(SignalPipe[0], &byte, 1);
        window.ExitOnRequest();
    });
}
#endif

// For the start-up benchmark: the wall-clock time of the window's first paint, to compare with
// the time the program was started.
class FirstPaintReporter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const auto now = std::chrono::system_clock::now().time_since_epoch();
            std::fprintf(stderr, "first-paint %lld\n",
                         static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
            watched->removeEventFilter(this);
        }
        return false;
    }
};

#ifdef Q_OS_LINUX
// The window's first paint draws the program's first text, which needs fontconfig's
// configuration: the paint waits here for the thread that loads it, while making and showing the
// window did not. Two loads at once would each read everything.
class FontConfigurationGate : public QObject {
public:
    FontConfigurationGate(std::jthread& loading, QObject* parent) : QObject(parent), Loading(loading) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            if (Loading.joinable())
                Loading.join();
            watched->removeEventFilter(this);
        }
        return false;
    }

private:
    std::jthread& Loading;
};
#endif

// Nobody sees a box on a platform without a screen.
bool CanShowDialogs()
{
    const QString platform = QGuiApplication::platformName();
    return platform != QLatin1String("offscreen") && platform != QLatin1String("minimal");
}

// A reason not to start, told on standard error and, for a start from the menu where nobody
// reads standard error, in a message box.
int RefuseToStart(const QString& text)
{
    std::fprintf(stderr, "tallybird: %s\n", qPrintable(text));
    if (CanShowDialogs())
        SkinnedMessageBox(nullptr, QMessageBox::Critical, text);
    return 1;
}

} // namespace

int main(int argc, char* argv[])
{
#ifdef Q_OS_LINUX
    // Before any thread starts: the environment is not guarded against readers on other threads.
    const bool zoneFileNamed = LocalZoneFile::NameInEnvironment(SystemZoneFile);
#endif
#ifdef Q_OS_UNIX
    CatchTerminationSignals();
    // A write past a file-size limit then fails with "File too large", which the program reports,
    // instead of ending it with the files half written.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    QCoreApplication::setApplicationName(ProgramName);
    QCoreApplication::setApplicationVersion(ProgramVersion);
    if (const int code = HandleCommandLine(argc, argv); code >= 0)
        return code;

#ifdef Q_OS_LINUX
    // Wayland lets no window place itself or stay on top; XWayland serves the xcb platform.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");
    // A second's repaint is a few small figures. Handed over in shared memory, each costs a
    // round trip to the X server to learn when the memory may be drawn into again, which wakes
    // both of Qt's threads; sent over the socket it costs neither. The socket's price is paid
    // once: the first frame, the whole window, reaches the server a few milliseconds later.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM"))
        qputenv("QT_XCB_NO_MITSHM", "1");
    // Fontconfig reads its configuration and its font caches at the first text: tens of
    // milliseconds. Read on a thread of their own, they load while this thread connects to the
    // display, takes the lock and makes and shows the window, which draws no text before its
    // first paint.
    std::jthread fontConfiguration([] { FcInit(); });
#endif

    TallybirdApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
#ifdef Q_OS_LINUX
    std::optional<LocalZoneFile> systemZone;
    if (zoneFileNamed)
        systemZone.emplace(QString::fromLatin1(SystemZoneFile));
#endif
    QGuiApplication::setDesktopFileName(DesktopId);
#ifdef Q_OS_UNIX
    std::unique_ptr<QSocketNotifier> startupTermination = EndOnTerminationSignals();
#endif

    SystemEnvironment environment;
    if (QString error; !CreateFolder(environment.DataFolder(), &error))
        return RefuseToStart(QStringLiteral("The data folder cannot be created: ") + error);
    SingleInstance instance(environment.DataFolder());
    SingleInstance::LockResult lock = instance.TryLock();
    if (lock.Result == SingleInstance::Outcome::HeldElsewhere) {
        const QString question =
            QStringLiteral("Tallybird on the computer \"%1\" holds %2.\n\nIf it no longer runs there, take the "
                           "lock over and start here?")
                .arg(lock.Host, QDir::toNativeSeparators(instance.LockPath()));
        if (!CanShowDialogs() || !environment.AskYesNo(nullptr, question))
            return RefuseToStart(QStringLiteral("Tallybird on the computer \"%1\" holds %2; not started.")
                                     .arg(lock.Host, QDir::toNativeSeparators(instance.LockPath())));
        lock = instance.TakeOver();
    }
    switch (lock.Result) {
    case SingleInstance::Outcome::Acquired:
        break;
    case SingleInstance::Outcome::Running:
    case SingleInstance::Outcome::HeldElsewhere:
        if (!instance.ActivateRunning())
            std::fprintf(stderr, "Tallybird is already running.\n");
        return 0;
    case SingleInstance::Outcome::Failed:
        return RefuseToStart(QStringLiteral("The lock cannot be taken: ") + lock.Problem);
    }

    TfmMain window(environment);
    QObject::connect(&instance, &SingleInstance::ActivationRequested, &window, &TfmMain::ShowMainWindow);
    QObject::connect(&window, &TfmMain::ExitCompleted, &app, [&window] { QCoreApplication::exit(window.ExitCode()); });
    // Decoding the icon's pictures would hold up the first paint; the window manager takes the
    // icon as readily a moment later.
    QObject::connect(&window, &TfmMain::WindowCompleted, &app,
                     [] { QGuiApplication::setWindowIcon(ProgramIcon()); }, Qt::SingleShotConnection);

#ifdef Q_OS_UNIX
    startupTermination.reset();
    RouteTerminationSignals(window);
#endif
    // The end of the desktop session saves what Exit would save.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager&) { window.ExitOnRequest(); });

    if (qEnvironmentVariableIsSet("TALLYBIRD_REPORT_FIRST_PAINT"))
        window.installEventFilter(new FirstPaintReporter(&window));
#ifdef Q_OS_LINUX
    // Installed last, it runs first: the paint the reporter times includes the wait.
    window.installEventFilter(new FontConfigurationGate(fontConfiguration, &window));
#endif
    window.ShowAtStart();
#ifdef Q_OS_LINUX
    // Started in the tray, the window has no paint to wait for.
    if (!window.isVisible())
        fontConfiguration.join();
#endif
    return app.exec();
}
