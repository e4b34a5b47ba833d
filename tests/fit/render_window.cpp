// Renders the real main window, page by page as an installer reaches them,
// into PNG files, so that two builds can be compared pixel by pixel (a change
// to how the window is built must not change what it shows). Every mode
// (no switch, "-cal", "-debug", both; in English and in Dutch), without a
// device and with a connected first- or second-generation USB application,
// maximised on the screen and at the sizes of three common screens; each
// page is drawn at its first show after start-up (in page order and, in a
// second window, in the reverse order) and once more when shown again. It builds the window, whose search broadcasts: run it only inside
// the private network namespace (scripts/render-window.sh does).
//   kv_render_window OUTPUT_FOLDER
//   kv_render_window --compare FOLDER_A FOLDER_B
#include <cstdio>
#include <iterator>
#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QSettings>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVector>

#include "app/MainWindow.h"
#include "sim/SimHidBus.h"
#include "tests/fit/WindowPages.h"
#include "tests/support/EventWait.h"
#include "tests/support/UsbTestDevice.h"
#include "tests/support/WindowFixture.h"

namespace {

struct Mode {
    const char* name;
    QStringList arguments;
    int language;
};

struct Device {
    const char* name;
    unsigned short productId; // 0: none
};

// Every page a user reaches, and the debug page, which nothing shows.
QVector<WindowPage> RenderedPages()
{
    QVector<WindowPage> pages(std::begin(ReachablePages), std::end(ReachablePages));
    pages.append({3, 8, nullptr});
    return pages;
}

bool Save(MainWindow& window, const QDir& out, const QString& name)
{
    QCoreApplication::processEvents();
    if (window.grab().save(out.filePath(name + QStringLiteral(".png")), "PNG"))
        return true;
    std::fprintf(stderr, "cannot write %s\n", qPrintable(out.filePath(name)));
    return false;
}

bool RenderRun(const QDir& out, const Mode& mode, const Device& device, const QSize& size, bool reverse)
{
    SimHidBus::Instance().Reset();
    QTemporaryDir dir;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(dir.path());
    const QString ini = dir.filePath(QStringLiteral("Kv_configurator.ini"));
    {
        QSettings settings(ini, QSettings::IniFormat);
        settings.setValue(QStringLiteral("language"), mode.language);
    }
    std::unique_ptr<UsbTestDevice> usb;
    if (device.productId != 0)
        usb = std::make_unique<UsbTestDevice>(0x0483, device.productId, QStringLiteral("KV-RENDER"));
    bool ok = true;
    {
        MainWindow window(QStringList{QStringLiteral("Kv_configurator")} + mode.arguments, ini, FreeDiscoveryPort());
        // An empty size: as the program shows it, maximised and sized to the
        // screen (the offscreen screen is small); otherwise a window of that size.
        if (!size.isEmpty()) {
            window.showNormal();
            window.resize(size);
        }
        window.show();
        if (usb) {
            // The device answers nothing: what shows is the link's state alone.
            (void)EventWait::For([] { return SimHidBus::Instance().OpenHandles() != 0; }, 2000);
            QMetaObject::invokeMethod(&window, "ControlsSetDisabled", Qt::DirectConnection, Q_ARG(bool, false));
        }
        const QString stem = QStringLiteral("%1-%2-%3x%4-%5")
                                 .arg(QLatin1String(mode.name), QLatin1String(device.name))
                                 .arg(size.width())
                                 .arg(size.height())
                                 .arg(reverse ? QStringLiteral("reverse") : QStringLiteral("forward"));
        ok = Save(window, out, stem + QStringLiteral("-start"));
        const QVector<WindowPage> pages = RenderedPages();
        const int count = int(pages.size());
        for (int pass = 0; pass < 2 && ok; ++pass) {
            for (int i = 0; i < count && ok; ++i) {
                const int p = reverse ? count - 1 - i : i;
                ShowPage(&window, pages[p]);
                ok = Save(window, out, stem + QStringLiteral("-page%1-%2").arg(p).arg(pass == 0 ? "first" : "again"));
            }
        }
    }
    QDir::setCurrent(previous);
    return ok;
}

int Render(const QString& folder)
{
    QDir out(folder);
    if (!out.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }
    const Mode modes[] = {
        {"normal", {}, 0},
        {"cal", {QStringLiteral("-cal")}, 0},
        {"debug", {QStringLiteral("-debug")}, 0},
        {"cal-debug", {QStringLiteral("-cal"), QStringLiteral("-debug")}, 0},
        {"dutch", {}, 1},
        {"dutch-cal", {QStringLiteral("-cal")}, 1},
        {"dutch-debug", {QStringLiteral("-debug")}, 1},
        {"dutch-cal-debug", {QStringLiteral("-cal"), QStringLiteral("-debug")}, 1},
    };
    const Device devices[] = {{"none", 0}, {"gen1", 0x0002}, {"gen2", 0x0003}};
    // Maximised on the offscreen screen, then what a maximised window gets on
    // a 1366 x 768, a 1600 x 900 and a 1920 x 1080 screen once a task bar and
    // a title bar have taken their share.
    const QSize sizes[] = {{}, {1350, 688}, {1584, 820}, {1904, 1000}};
    int files = 0;
    for (const Mode& mode : modes)
        for (const Device& device : devices)
            for (const QSize& size : sizes)
                for (const bool reverse : {false, true}) {
                    if (!RenderRun(out, mode, device, size, reverse))
                        return 1;
                    files += 1 + 2 * int(RenderedPages().size());
                }
    std::printf("%d renders written to %s\n", files, qPrintable(folder));
    return 0;
}

int Compare(const QString& a, const QString& b)
{
    const QStringList names = QDir(a).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    const QStringList others = QDir(b).entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name);
    int differing = 0;
    if (names != others) {
        std::printf("the folders hold different files (%d and %d)\n", int(names.size()), int(others.size()));
        ++differing;
    }
    // Some 3 600 renders take minutes: a line every tenth of them says how
    // far it is, on standard error, apart from the differences it reports.
    const int total = int(names.size());
    const int step = qMax(1, (total + 9) / 10);
    for (int done = 0; done < total; ++done) {
        if (done > 0 && done % step == 0) {
            std::fprintf(stderr, "compared %d of %d renders (%d %%)\n", done, total, done * 100 / total);
            std::fflush(stderr);
        }
        const QString& name = names.at(done);
        const QImage left = QImage(QDir(a).filePath(name)).convertToFormat(QImage::Format_ARGB32);
        const QImage right = QImage(QDir(b).filePath(name)).convertToFormat(QImage::Format_ARGB32);
        if (left.size() != right.size()) {
            std::printf("%s: size %dx%d against %dx%d\n", qPrintable(name), left.width(), left.height(), right.width(),
                        right.height());
            ++differing;
            continue;
        }
        int pixels = 0;
        QRect box;
        for (int y = 0; y < left.height(); ++y) {
            const auto* l = reinterpret_cast<const QRgb*>(left.constScanLine(y));
            const auto* r = reinterpret_cast<const QRgb*>(right.constScanLine(y));
            for (int x = 0; x < left.width(); ++x)
                if (l[x] != r[x]) {
                    ++pixels;
                    box |= QRect(x, y, 1, 1);
                }
        }
        if (pixels > 0) {
            std::printf("%s: %d pixels differ within %d,%d %dx%d\n", qPrintable(name), pixels, box.x(), box.y(),
                        box.width(), box.height());
            ++differing;
        }
    }
    std::printf("%d of %d renders compared, %d differ\n", int(names.size()), int(names.size()), differing);
    return differing == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args.first() == QLatin1String("--compare"))
        return Compare(args.at(1), args.at(2));
    if (args.size() == 1 && !args.first().startsWith(QLatin1String("--"))) {
        if (qgetenv("KV_IN_NETNS") != "1") {
            std::fprintf(stderr, "The window broadcasts on the network: run this inside scripts/netns.sh.\n");
            return 2;
        }
        return Render(args.first());
    }
    std::fprintf(stderr, "usage: kv_render_window OUTPUT_FOLDER | --compare FOLDER_A FOLDER_B\n");
    return 2;
}
