#pragma once

// Fakes of the platform layer and a fixture for window tests that need no
// display: a temporary settings file, a fixed clock and captured error boxes.

#include "desktop/Platform.h"
#include "support/FakeSessionState.h"
#include "ui/DialogProvider.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QList>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class TfrmMain;

// The window's control named `name` (its objectName); the test stops when
// there is none of that name and type.
template <class T> T* Control(const QObject& window, const char* name) {
    T* found = window.findChild<T*>(QLatin1String(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// A screen of a fixed size holding a known picture. Its grabs finish before
// Grab returns, as X11's do, or, with `later`, when the test calls Finish(),
// as a compositor's or a portal's do.
class FakeGrabber final : public ScreenGrabber {
public:
    QRect rect{0, 0, 1920, 1080};
    qreal scale = 1.0; // the screen's density, as its grabs report it
    int grabs = 0;     // pictures delivered
    int releases = 0;
    bool fail = false;                                       // grabs finish with an error
    QString failure = QStringLiteral("screen not readable"); // its words
    bool lasting = false;                                    // the failure is marked as lasting
    bool later = false;
    bool throws = false; // Grab throws instead of reporting, against its contract
    bool canIncludePointer = true;
    // What else the screen shows, drawn over its picture at each grab.
    std::function<void(QImage&)> paint;
    int pointerDraws = 0;
    int maxInFlight = 0; // the most grabs ever in flight at once
    int prepareLeadMs = 0;
    QList<bool> prepares; // each Prepare, with its pointer choice
    int accuracyMs = kDefaultAccuracyMs;
    // The screen is read when the grab finishes (a portal), not when it is
    // asked for (a compositor that sends its pixels later).
    bool readsAtFinish = false;
    QRect PrimaryRect() override { return rect; }
    int AccuracyMs() const override { return accuracyMs; }
    int PrepareLeadMs() override { return prepareLeadMs; }
    void Prepare(bool includePointer) override { prepares << includePointer; }
    bool CanIncludePointer() const override { return canIncludePointer; }
    void Grab(QImage& target, bool includePointer, Done done) override;
    // Any choice fills the picture as Grab does; each is recorded.
    QList<ScreenChoice> screenChoices;
    QMap<ScreenChoice, QString> cannotTake; // the choices this screen refuses, and why
    void GrabScreens(QImage& target, ScreenChoice screens, bool includePointer,
                     Done done) override {
        screenChoices << screens;
        Grab(target, includePointer, std::move(done));
    }
    QString CannotTake(ScreenChoice screens) const override { return cannotTake.value(screens); }
    void ReleaseMemory(QImage& target) override {
        ++releases;
        target = QImage();
    }
    // Grabs asked for and not yet finished.
    int InFlight() const { return int(m_inFlight.size()); }
    // Finishes the grab in flight asked for `index`-th (0: the oldest).
    void Finish(int index = 0);
    // The picture the grab in flight asked for `index`-th fills.
    const QImage* Target(int index) const { return m_inFlight.at(std::size_t(index)).target; }
    // The picture the screen shows (a gradient with a few solid blocks).
    static QImage Picture(QSize size);

private:
    struct Pending {
        QImage* target;
        bool includePointer;
        Done done;
        QDateTime askedAt;
    };
    std::deque<Pending> m_inFlight;
};

class FakeHotkeys final : public HotkeyService {
public:
    struct Grab {
        quint16 id;
        int modifiers;
        int vk;
        bool operator==(const Grab& o) const {
            return id == o.id && modifiers == o.modifiers && vk == o.vk;
        }
    };
    QList<Grab> held;        // what the program holds now
    QSet<int> takenByOthers; // vk codes another program holds
    QString reservedNote;
    quint16 IdForName(const QString& name) override;
    void Register(quint16 id, int modifiers, int vk) override;
    void Unregister(quint16 id, int modifiers, int vk) override;
    void UnregisterAll(quint16 id) override;
    // The function-key numbers held under any id, sorted.
    QList<int> HeldNumbers() const;
    QString ReservedNote() const override { return reservedNote; }
    void Press(int modifiers, int vk) { emit Pressed(modifiers, vk); }
    // The desktop takes a held combination back, as a portal may.
    void TakeBack(int modifiers, int vk, const QString& reason);
};

class FakeAutorun final : public AutorunEntry {
public:
    QMap<QString, QString> entries;
    int writes = 0;
    int removes = 0;
    bool refuse = false;
    bool Write(const QString& name, const QString& exePath) override;
    bool Remove(const QString& name) override;
};

// The user's formats as a system with shared per-user settings keeps them;
// a refusing system leaves them as they are.
class FakeLocaleFormats final : public LocaleFormats {
public:
    Formats user{QStringLiteral("d/M/yyyy"), QStringLiteral("h:mm:ss")};
    bool refuse = false;
    QList<Formats> sets; // every Set, refused or not
    Formats Read() override { return user; }
    bool Set(const Formats& formats) override;
};

class FakeShell final : public ShellOpener {
public:
    QStringList opened;
    void Open(const QString& folder) override { opened << folder; }
};

class FakeDialogs final : public DialogProvider {
public:
    std::deque<std::optional<TColor>> colors;
    std::deque<std::optional<MarkFont>> fonts;
    std::deque<QString> folders;
    std::deque<bool> answers;
    QStringList questions;         // "title|text" of every question asked
    QList<TColor> colorsOpenedOn;  // the colour each colour dialog opened on
    QList<MarkFont> fontsOpenedOn; // the font each font dialog opened on
    std::optional<TColor> PickColor(QWidget*, TColor) override;
    std::optional<MarkFont> PickFont(QWidget*, const MarkFont&) override;
    QString PickFolder(QWidget*, const QString& title) override;
    bool Confirm(QWidget*, const QString& title, const QString& text) override;
};

// The fakes a window is built with; the window owns them, the test keeps
// pointers to look at them.
struct FakePlatform {
    FakeGrabber* grabber = nullptr;
    FakeHotkeys* hotkeys = nullptr;
    FakeAutorun* autorun = nullptr;
    FakeShell* shell = nullptr;
    FakeDialogs* dialogs = nullptr;
    FakeLocaleFormats* formats = nullptr;
    FakeSessionState* session = nullptr;
    FakeFocusedWindow* focus = nullptr;
};

// A temporary folder for "Config.ini" and pictures, a clock fixed at `now`
// (advanced by hand), and error boxes caught instead of shown.
class WindowFixture {
public:
    explicit WindowFixture(const QDateTime& now = QDateTime(QDate(2015, 12, 22), QTime(9, 5, 3)));
    ~WindowFixture();
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    QString Dir() const { return m_dir.path(); }
    QString ConfigPath() const;
    // Writes "Config.ini" in the private-profile form from "Key=Value" lines.
    void WriteConfig(const QStringList& lines);
    QByteArray ConfigBytes() const;

    // A window built on fakes; FormCreate has run when it returns. A real
    // `hotkeys` service, when given, stands in for the fake one (and
    // fakes.hotkeys is then null).
    std::unique_ptr<TfrmMain> MakeWindow(std::unique_ptr<HotkeyService> hotkeys = nullptr);
    FakePlatform fakes;
    // What the fake formats hold and do when the window is made.
    FakeLocaleFormats userFormats;

    QDateTime now;
    QStringList errors; // messages the error box would have shown
    // Run on the fakes before the window is made (FormCreate runs in it).
    std::function<void(FakePlatform&)> prepare;
    // What the window's free-space query answers, for every folder.
    std::optional<quint64> freeBytes = quint64(1) << 40;

private:
    QTemporaryDir m_dir;
};

// How many pictures (*.jpg) lie in `folder` and its subfolders.
int PicturesUnder(const QString& folder);

// What the settings file holds for `key` in [Main]; "<absent>" when nothing.
QString StoredSetting(const char* key);

// A user's edit of a field: the text as typed, then the change handler, the
// way Qt would call it.
void TypeInto(QLineEdit* edit, const QString& text);

// The smallest rectangle holding every pixel of `image` that `isInk` picks.
QRect InkOf(const QImage& image, const std::function<bool(QRgb)>& isInk);

// Where the stamp `text` in the window's watermark font, at the margins
// `margins`, puts its ink on the top-left-anchored shot of an ordinary
// (96 dpi) screen.
QRect OrdinaryStampInk(const TfrmMain& w, const QString& text, QPoint margins);

// Empty when `found` is `ordinary` at `scale` (each edge within 3 px), else
// both, for the failure message.
QString ScaledInkMismatch(const QRect& found, const QRect& ordinary, qreal scale);
