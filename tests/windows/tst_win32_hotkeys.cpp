// Global hotkeys on Windows: the atom of the name as id, RegisterHotKey,
// WM_HOTKEY into Pressed, and a combination that another process holds.
#include "common/AppError.h"
#include "desktop/win32/Win32HotkeyService.h"

#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include <windows.h>

namespace {

constexpr int kF4 = HotkeyService::VkF1 + 3;
constexpr int kF9 = HotkeyService::VkF1 + 8;

// Ctrl+<F-key> taken by another process: "held" or its error.
class Holder final {
public:
    explicit Holder(int fKey) {
        m_process.start(QStringLiteral(HOTKEY_HOLDER), {QString::number(fKey)});
        if (m_process.waitForStarted() && m_process.waitForReadyRead(30000))
            m_answer = m_process.readLine().trimmed();
    }
    ~Holder() {
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(30000))
            m_process.kill();
    }
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    QByteArray Answer() const { return m_answer; }
    int Finish() {
        m_process.closeWriteChannel();
        m_process.waitForFinished(30000);
        return m_process.exitCode();
    }

private:
    QProcess m_process;
    QByteArray m_answer;
};

HWND ServiceWindow() {
    return FindWindowExW(HWND_MESSAGE, nullptr, L"Snapvane.Hotkeys", nullptr);
}

} // namespace

class TestWin32Hotkeys : public QObject {
    Q_OBJECT

private slots:
    void idIsTheNamesAtom();
    void pressComesThroughEventLoop();
    void secondProcessIsRefused();
    void heldByAnotherProcess();
};

void TestWin32Hotkeys::idIsTheNamesAtom() {
    Win32HotkeyService service;
    const quint16 id = service.IdForName(QStringLiteral("HotKeyCapture"));
    QCOMPARE(id, quint16(GlobalFindAtomW(L"HotKeyCapture")));
    QCOMPARE(service.IdForName(QStringLiteral("HotKeyCapture")), id);
    QVERIFY(service.IdForName(QStringLiteral("HotKeyShow")) != id);
}

void TestWin32Hotkeys::pressComesThroughEventLoop() {
    Win32HotkeyService service;
    const quint16 id = service.IdForName(QStringLiteral("HotKeyCapture"));
    service.Register(id, HotkeyService::ModControl, kF9);
    const HWND window = ServiceWindow();
    QVERIFY(window);
    QSignalSpy pressed(&service, &HotkeyService::Pressed);
    // What the system posts for a press of Ctrl+F9.
    QVERIFY(PostMessageW(window, WM_HOTKEY, id, MAKELPARAM(MOD_CONTROL, VK_F9)));
    QVERIFY(pressed.wait(10000));
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(pressed.at(0).at(0).toInt(), HotkeyService::ModControl);
    QCOMPARE(pressed.at(0).at(1).toInt(), kF9);
}

void TestWin32Hotkeys::secondProcessIsRefused() {
    Win32HotkeyService service;
    const quint16 id = service.IdForName(QStringLiteral("HotKeyShow"));
    service.Register(id, HotkeyService::ModControl, kF4);
    {
        Holder holder(4);
        QCOMPARE(holder.Answer(), QByteArray("error 1409")); // ERROR_HOTKEY_ALREADY_REGISTERED
    }
    // Released: another program may take it now.
    service.UnregisterAll(id);
    Holder holder(4);
    QCOMPARE(holder.Answer(), QByteArray("held"));
    QCOMPARE(holder.Finish(), 0);
}

void TestWin32Hotkeys::heldByAnotherProcess() {
    Holder holder(4);
    QCOMPARE(holder.Answer(), QByteArray("held"));
    Win32HotkeyService service;
    const quint16 id = service.IdForName(QStringLiteral("HotKeyShow"));
    try {
        service.Register(id, HotkeyService::ModControl, kF4);
        QFAIL("registered a combination another process holds");
    } catch (const EHotKeyError& e) {
        QCOMPARE(e.message(), QStringLiteral("Ctrl+F4 已被其他程序占用"));
    }
}

QTEST_GUILESS_MAIN(TestWin32Hotkeys)
#include "tst_win32_hotkeys.moc"
