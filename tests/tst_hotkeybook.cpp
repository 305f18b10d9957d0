// The hotkeys' bookkeeping on a fake hotkey service, without a window: which
// combinations each name holds as its number changes, what is stored and
// told, what a press asks for, and what the desktop's refusals do.
#include "app/HotkeyBook.h"
#include "common/AppError.h"
#include "settings/IniHelper.h"
#include "support/TestSupport.h"

#include <QTest>

namespace {

constexpr int Ctrl = HotkeyService::ModControl;
constexpr int VkF(int n) {
    return HotkeyService::VkF1 + n - 1;
}

const QString kShow = QStringLiteral("HotKeyShow");
const QString kCapture = QStringLiteral("HotKeyCapture");
const QString kOk = QStringLiteral("全局热键设置成功！");
const QString kSame = QStringLiteral("两个热键不能相同！");
const QString kRange = QStringLiteral("F 热键只能在 F3~F12 范围！");

// A book on a fake service, with the two fields' texts and every store.
struct Fixture {
    FakeHotkeys service;
    QStringList stored; // "name=number" in turn
    bool refuseStore = false;
    HotkeyBook book{&service, [this](const QString& name, const QString& number) {
                        if (refuseStore)
                            return false;
                        stored << name + QLatin1Char('=') + number;
                        return true;
                    }};
    QString show = QStringLiteral("3");
    QString capture = QStringLiteral("4");

    Fixture() {
        book.Apply(kShow, show, capture);
        book.Apply(kCapture, capture, show);
        stored.clear();
    }
    // The user sets a field; the message it gives.
    QString Set(const QString& name, const QString& text) {
        QString& field = name == kShow ? show : capture;
        field = text;
        const HotkeyBook::Applied applied = book.Apply(name, field, name == kShow ? capture : show);
        if (applied.id != service.IdForName(name))
            return QStringLiteral("wrong id");
        return applied.message;
    }
};

} // namespace

class TestHotkeyBook : public QObject {
    Q_OBJECT
private slots:
    void applying_data();
    void applying();
    void failures();
    void noService();
    void refusedLater();
    void release();
    void presses_data();
    void presses();
};

void TestHotkeyBook::applying_data() {
    QTest::addColumn<QStringList>("edits"); // "show=5", "capture=3", ... in turn
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<int>("showHolds");
    QTest::addColumn<QList<int>>("held"); // by the service

    QTest::newRow("a new key replaces the old")
        << QStringList{"show=5"} << QStringList{kOk} << QStringList{"HotKeyShow=5"} << 5
        << QList<int>{4, 5};
    // Refused numbers are neither registered nor stored.
    QTest::newRow("refusals keep the key applied last")
        << QStringList{"show=4", "show=13", "show=2", "show=6"}
        << QStringList{kSame, kRange, kRange, kOk} << QStringList{"HotKeyShow=6"} << 6
        << QList<int>{4, 6};
    // The same number again registers nothing new, and is stored again.
    QTest::newRow("same number again") << QStringList{"show=3"} << QStringList{kOk}
                                       << QStringList{"HotKeyShow=3"} << 3 << QList<int>{3, 4};
    // Texts are compared, not numbers: "03" passes beside "3", and the key
    // both names hold stays held until both let go.
    QTest::newRow("shared key") << QStringList{"show=5", "capture=3", "show=03", "capture=8"}
                                << QStringList{kOk, kOk, kOk, kOk}
                                << QStringList{"HotKeyShow=5", "HotKeyCapture=3", "HotKeyShow=3",
                                               "HotKeyCapture=8"}
                                << 3 << QList<int>{3, 8};
}

void TestHotkeyBook::applying() {
    QFETCH(QStringList, edits);
    QFETCH(QStringList, messages);
    QFETCH(QStringList, stored);
    QFETCH(int, showHolds);
    QFETCH(QList<int>, held);
    Fixture fx;
    QStringList told;
    for (const QString& e : edits) {
        const QString name =
            e.section(QLatin1Char('='), 0, 0) == QLatin1String("show") ? kShow : kCapture;
        told << fx.Set(name, e.section(QLatin1Char('='), 1));
    }
    QCOMPARE(told, messages);
    QCOMPARE(fx.stored, stored);
    QCOMPARE(fx.book.Held(kShow), showHolds);
    QCOMPARE(fx.service.HeldNumbers(), held);
}

// Failures after the checks are told, not thrown; what was held stays.
void TestHotkeyBook::failures() {
    Fixture fx;
    fx.service.takenByOthers = {VkF(6)};
    QCOMPARE(fx.Set(kShow, QStringLiteral("6")),
             QStringLiteral("设置设置失败: Ctrl+F6 已被其他程序占用"));
    QCOMPARE(fx.book.Held(kShow), 3);
    QVERIFY(fx.stored.isEmpty());
    QCOMPARE(fx.service.HeldNumbers(), (QList<int>{3, 4}));

    // A refused write: the key is taken for this run, and not stored.
    fx.refuseStore = true;
    QCOMPARE(fx.Set(kShow, QStringLiteral("7")),
             QStringLiteral("设置设置失败: Unable to write to ") + ConfigFilePath());
    QCOMPARE(fx.book.Held(kShow), 7);
    QCOMPARE(fx.service.HeldNumbers(), (QList<int>{4, 7}));

    // A text that is no number is the caller's error; nothing changes.
    fx.refuseStore = false;
    for (const QString& text : {QString(), QStringLiteral("x")}) {
        try {
            fx.book.Apply(kShow, text, fx.capture);
            QFAIL("no error");
        } catch (const EConvertError& e) {
            QCOMPARE(e.message(), QStringLiteral("''") + text +
                                      QStringLiteral("'' is not a valid integer value"));
        }
    }
    QCOMPARE(fx.book.Held(kShow), 7);
    QVERIFY(fx.stored.isEmpty());
}

void TestHotkeyBook::noService() {
    QStringList stored;
    HotkeyBook book(nullptr, [&](const QString& name, const QString& number) {
        stored << name + number;
        return true;
    });
    const HotkeyBook::Applied applied = book.Apply(kShow, QStringLiteral("5"), QStringLiteral("4"));
    QCOMPARE(applied.id, quint16(0));
    QCOMPARE(applied.message, QStringLiteral("设置设置失败: Ctrl+F5 无法注册: 没有全局热键服务"));
    QVERIFY(stored.isEmpty());
    QCOMPARE(book.Held(kShow), 0);
    QCOMPARE(book.ReservedNote(), QString());
    book.Release(kShow); // nothing to give back, and no failure
}

// The desktop took a key back: no name holds it any more, so applying a
// field again asks for it again.
void TestHotkeyBook::refusedLater() {
    Fixture fx;
    fx.Set(kShow, QStringLiteral("5"));
    fx.Set(kCapture, QStringLiteral("3"));
    fx.Set(kShow, QStringLiteral("03"));
    fx.service.reservedNote = QStringLiteral("桌面保留 Ctrl+F3");
    fx.service.TakeBack(Ctrl, VkF(3), QStringLiteral("桌面保留了 Ctrl+F3"));
    // Another modifier names no key of ours.
    QCOMPARE(fx.book.Refused(Ctrl | HotkeyService::ModShift, VkF(3), QStringLiteral("x")),
             QStringLiteral("设置设置失败: x"));
    QCOMPARE(fx.book.Held(kShow), 3);
    QCOMPARE(fx.book.Refused(Ctrl, VkF(3), QStringLiteral("桌面保留了 Ctrl+F3")),
             QStringLiteral("设置设置失败: 桌面保留了 Ctrl+F3"));
    QCOMPARE(fx.book.Held(kShow), 0);
    QCOMPARE(fx.book.Held(kCapture), 0);
    QCOMPARE(fx.book.ReservedNote(), fx.service.reservedNote);
    QVERIFY(fx.service.HeldNumbers().isEmpty());
    QCOMPARE(fx.Set(kCapture, QStringLiteral("3")), kOk);
    QCOMPARE(fx.service.HeldNumbers(), QList<int>{3});
}

void TestHotkeyBook::release() {
    Fixture fx;
    fx.book.Release(kShow);
    QCOMPARE(fx.book.Held(kShow), 0);
    QCOMPARE(fx.service.HeldNumbers(), QList<int>{4});
    // Applying the number again takes it again.
    QCOMPARE(fx.Set(kShow, QStringLiteral("3")), kOk);
    QCOMPARE(fx.service.HeldNumbers(), (QList<int>{3, 4}));
}

void TestHotkeyBook::presses_data() {
    QTest::addColumn<QString>("show");
    QTest::addColumn<QString>("capture");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("vk");
    QTest::addColumn<bool>("toggles");
    QTest::addColumn<bool>("shoots");

    // The window's tests press the usual keys; here the cases its fields
    // can reach only by odd texts.
    QTest::newRow("03 is F3") << "03"
                              << "4" << Ctrl << VkF(3) << true << false;
    QTest::newRow("$C is F12") << "3"
                               << "$C" << Ctrl << VkF(12) << false << true;
    QTest::newRow("one key, both actions") << "4"
                                           << "4" << Ctrl << VkF(4) << true << true;
    QTest::newRow("F13 named by a field") << "3"
                                          << "13" << Ctrl << VkF(13) << false << false;
}

void TestHotkeyBook::presses() {
    QFETCH(QString, show);
    QFETCH(QString, capture);
    QFETCH(int, modifiers);
    QFETCH(int, vk);
    QFETCH(bool, toggles);
    QFETCH(bool, shoots);
    const HotkeyBook::Press press = HotkeyBook::Pressed(modifiers, vk, show, capture);
    QCOMPARE(press.toggleWindow, toggles);
    QCOMPARE(press.shoot, shoots);
    // Either field that is no number fails every press, whatever the key.
    QVERIFY_THROWS_EXCEPTION(EConvertError, HotkeyBook::Pressed(modifiers, vk, show, QString()));
    QVERIFY_THROWS_EXCEPTION(EConvertError,
                             HotkeyBook::Pressed(modifiers, vk, QStringLiteral("x"), capture));
}

QTEST_GUILESS_MAIN(TestHotkeyBook)
#include "tst_hotkeybook.moc"
