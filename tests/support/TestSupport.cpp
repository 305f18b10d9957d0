#include "support/TestSupport.h"

#include "app/ErrorGuard.h"
#include "app/ufrmMain.h"
#include "capture/ShotBitmap.h"
#include "common/AppError.h"
#include "common/Clock.h"
#include "settings/IniHelper.h"
#include "support/TestFiles.h"

#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <algorithm>

QImage FakeGrabber::Picture(QSize size) {
    QImage img(size, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x)
            row[x] = qRgb((x * 255) / std::max(1, img.width() - 1),
                          (y * 255) / std::max(1, img.height() - 1), 96);
    }
    QPainter p(&img);
    p.fillRect(QRect(img.width() / 4, img.height() / 4, img.width() / 8, img.height() / 8),
               Qt::white);
    p.fillRect(QRect(img.width() / 2, img.height() / 2, img.width() / 8, img.height() / 8),
               Qt::black);
    return img;
}

void FakeGrabber::Grab(QImage& target, bool includePointer, Done done) {
    if (throws)
        throw AppError(QStringLiteral("grabber broke"));
    m_inFlight.push_back({&target, includePointer, std::move(done), Clock::Now()});
    maxInFlight = std::max(maxInFlight, InFlight());
    if (!later)
        Finish();
}

void FakeGrabber::Finish(int index) {
    QVERIFY2(index < InFlight(), "no such grab in flight");
    const auto at = m_inFlight.begin() + index;
    const Pending p = std::move(*at);
    m_inFlight.erase(at);
    Result result;
    if (!readsAtFinish)
        result.readAt = p.askedAt;
    if (fail) {
        result.error = failure;
        result.lasting = lasting;
    } else {
        ++grabs;
        // A fresh copy each time, as a real screen shows no earlier watermark.
        *p.target = Picture(rect.size());
        if (paint)
            paint(*p.target);
        result.image = p.target;
        result.scale = scale;
        if (p.includePointer && canIncludePointer) {
            ++pointerDraws;
            result.pointerDrawn = true;
        }
    }
    p.done(result);
}

quint16 FakeHotkeys::IdForName(const QString& name) {
    return quint16(0xC000 + (qHash(name) & 0x0FFF));
}

void FakeHotkeys::Register(quint16 id, int modifiers, int vk) {
    if (takenByOthers.contains(vk))
        throw EHotKeyError(QStringLiteral("Ctrl+F%1 已被其他程序占用").arg(vk - VkF1 + 1));
    const Grab g{id, modifiers, vk};
    if (!held.contains(g))
        held << g;
}

void FakeHotkeys::Unregister(quint16 id, int modifiers, int vk) {
    held.removeAll(Grab{id, modifiers, vk});
}

void FakeHotkeys::UnregisterAll(quint16 id) {
    held.erase(std::remove_if(held.begin(), held.end(), [id](const Grab& g) { return g.id == id; }),
               held.end());
}

void FakeHotkeys::TakeBack(int modifiers, int vk, const QString& reason) {
    held.erase(
        std::remove_if(held.begin(), held.end(),
                       [&](const Grab& g) { return g.modifiers == modifiers && g.vk == vk; }),
        held.end());
    emit Refused(modifiers, vk, reason);
}

QList<int> FakeHotkeys::HeldNumbers() const {
    QList<int> numbers;
    for (const Grab& g : held)
        if (!numbers.contains(g.vk - VkF1 + 1))
            numbers << g.vk - VkF1 + 1;
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

bool FakeAutorun::Write(const QString& name, const QString& exePath) {
    ++writes;
    if (refuse)
        throw EAutorunError(QStringLiteral("Failed to set data for '%1'").arg(name));
    entries[name] = exePath;
    return true;
}

bool FakeAutorun::Remove(const QString& name) {
    ++removes;
    return entries.remove(name) > 0;
}

bool FakeLocaleFormats::Set(const Formats& formats) {
    sets << formats;
    if (refuse)
        return false;
    user = formats;
    return true;
}

std::optional<TColor> FakeDialogs::PickColor(QWidget*, TColor initial) {
    colorsOpenedOn << initial;
    if (colors.empty())
        return std::nullopt;
    auto c = colors.front();
    colors.pop_front();
    return c;
}

std::optional<MarkFont> FakeDialogs::PickFont(QWidget*, const MarkFont& initial) {
    fontsOpenedOn << initial;
    if (fonts.empty())
        return std::nullopt;
    std::optional<MarkFont> f;
    f.swap(fonts.front());
    fonts.pop_front();
    return f;
}

QString FakeDialogs::PickFolder(QWidget*, const QString& title) {
    questions << title;
    if (folders.empty())
        return QString();
    QString f = folders.front();
    folders.pop_front();
    return f;
}

bool FakeDialogs::Confirm(QWidget*, const QString& title, const QString& text) {
    questions << title + QLatin1Char('|') + text;
    if (answers.empty())
        return false;
    const bool a = answers.front();
    answers.pop_front();
    return a;
}

WindowFixture::WindowFixture(const QDateTime& start) : now(start) {
    SetConfigFilePathForTests(ConfigPath());
    Clock::SetSourceForTests([this] { return now; });
    SetErrorBoxForTests([this](const QString& m) { errors << m; });
}

WindowFixture::~WindowFixture() {
    SetConfigFilePathForTests(QString());
    Clock::SetSourceForTests(nullptr);
    SetErrorBoxForTests(nullptr);
}

QString WindowFixture::ConfigPath() const {
    return m_dir.filePath(QStringLiteral("Config.ini"));
}

void WindowFixture::WriteConfig(const QStringList& lines) {
    WriteAll(ConfigPath(), Crlf(QStringList{QStringLiteral("[Main]")} + lines));
}

QByteArray WindowFixture::ConfigBytes() const {
    return ReadAll(ConfigPath());
}

std::unique_ptr<TfrmMain> WindowFixture::MakeWindow(std::unique_ptr<HotkeyService> hotkeys) {
    Platform p;
    auto grabber = std::make_unique<FakeGrabber>();
    auto fakeHotkeys = hotkeys ? nullptr : std::make_unique<FakeHotkeys>();
    auto autorun = std::make_unique<FakeAutorun>();
    auto shell = std::make_unique<FakeShell>();
    auto dialogs = std::make_unique<FakeDialogs>();
    auto formats = std::make_unique<FakeLocaleFormats>(userFormats);
    auto session = std::make_unique<FakeSessionState>();
    auto focus = std::make_unique<FakeFocusedWindow>();
    fakes = {grabber.get(), fakeHotkeys.get(), autorun.get(), shell.get(),
             dialogs.get(), formats.get(),     session.get(), focus.get()};
    if (prepare)
        prepare(fakes);
    p.grabber = std::move(grabber);
    if (fakeHotkeys)
        p.hotkeys = std::move(fakeHotkeys);
    else
        p.hotkeys = std::move(hotkeys);
    p.autorun = std::move(autorun);
    p.shell = std::move(shell);
    p.formats = std::move(formats);
    p.session = std::move(session);
    p.focus = std::move(focus);
    p.freeSpace = [this](const QString&) { return freeBytes; };
    return std::make_unique<TfrmMain>(std::move(p), std::move(dialogs));
}

int PicturesUnder(const QString& folder) {
    int n = 0;
    QDirIterator it(folder, {QStringLiteral("*.jpg")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        ++n;
    }
    return n;
}

QString StoredSetting(const char* key) {
    return ReadIniString(QStringLiteral("Main"), QLatin1String(key), QStringLiteral("<absent>"));
}

QRect InkOf(const QImage& image, const std::function<bool(QRgb)>& isInk) {
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isInk(image.pixel(x, y)))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

QRect OrdinaryStampInk(const TfrmMain& w, const QString& text, QPoint margins) {
    ShotBitmap ordinary;
    ordinary.image = QImage(margins.x() + 400, margins.y() + 200, QImage::Format_RGB32);
    ordinary.image.fill(Qt::black);
    ordinary.font = w.Mark().WatermarkFont().ToQFont();
    ordinary.color = Qt::white;
    ordinary.TextOut(margins.x(), margins.y(), text);
    return InkOf(ordinary.image, [](QRgb c) { return qGray(c) > 128; });
}

QString ScaledInkMismatch(const QRect& found, const QRect& ordinary, qreal scale) {
    const auto near = [&](int got, int base) { return std::abs(got - scale * base) <= 3; };
    if (near(found.left(), ordinary.left()) && near(found.top(), ordinary.top()) &&
        near(found.width(), ordinary.width()) && near(found.height(), ordinary.height()))
        return {};
    const auto describe = [](const QRect& r) {
        return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    };
    return QStringLiteral("ink at %1; on an ordinary screen %2; scale %3")
        .arg(describe(found), describe(ordinary))
        .arg(scale);
}

void TypeInto(QLineEdit* edit, const QString& text) {
    edit->setText(text);
    emit edit->textEdited(text);
}
