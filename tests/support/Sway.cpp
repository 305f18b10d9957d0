#include "support/Sway.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

namespace Sway {

namespace {

QByteArray Output(const QString& program, const QStringList& arguments, bool* ok = nullptr) {
    QProcess process;
    process.start(program, arguments);
    const bool ended = process.waitForFinished(10000);
    if (ok)
        *ok = ended && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return process.readAllStandardOutput();
}

QRect RectOf(const QJsonObject& r) {
    return {r.value(QStringLiteral("x")).toInt(), r.value(QStringLiteral("y")).toInt(),
            r.value(QStringLiteral("width")).toInt(), r.value(QStringLiteral("height")).toInt()};
}

void Collect(const QJsonObject& node, QList<View>& views) {
    if (node.contains(QStringLiteral("pid"))) {
        View view;
        view.name = node.value(QStringLiteral("name")).toString();
        view.appId = node.value(QStringLiteral("app_id")).toString();
        view.shell = node.value(QStringLiteral("shell")).toString();
        view.pid = node.value(QStringLiteral("pid")).toInteger();
        view.visible = node.value(QStringLiteral("visible")).toBool();
        view.rect = RectOf(node.value(QStringLiteral("rect")).toObject());
        views << view;
    }
    for (const char* children : {"nodes", "floating_nodes"})
        for (const QJsonValue& child : node.value(QLatin1String(children)).toArray())
            Collect(child.toObject(), views);
}

} // namespace

bool Run(const QString& command) {
    bool ok = false;
    Output(QStringLiteral("swaymsg"), {command}, &ok);
    return ok;
}

QByteArray Tree() {
    return Output(QStringLiteral("swaymsg"), {QStringLiteral("-t"), QStringLiteral("get_tree")});
}

QImage Grim() {
    bool ok = false;
    const QByteArray ppm =
        Output(QStringLiteral("grim"),
               {QStringLiteral("-t"), QStringLiteral("ppm"), QStringLiteral("-")}, &ok);
    if (!ok)
        return {};
    return QImage::fromData(ppm, "PPM").convertToFormat(QImage::Format_RGB32);
}

QList<View> Views() {
    QList<View> views;
    Collect(QJsonDocument::fromJson(Tree()).object(), views);
    return views;
}

bool StartWindow(QProcess& process, const QString& program, const QString& appId,
                 const QRect& where) {
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    process.setProcessEnvironment(env);
    process.start(program, {});
    if (!process.waitForStarted())
        return false;
    const QByteArray quoted = '"' + appId.toUtf8() + '"';
    if (!QTest::qWaitFor([&] { return Tree().contains(quoted); }, 20000))
        return false;
    const QString command =
        QStringLiteral("[app_id=\"%1\"] floating enable, border none, resize set %2 %3, "
                       "move absolute position %4 %5")
            .arg(appId)
            .arg(where.width())
            .arg(where.height())
            .arg(where.x())
            .arg(where.y());
    auto placed = [&] {
        const QList<View> views = Views();
        return std::any_of(views.begin(), views.end(),
                           [&](const View& v) { return v.appId == appId && v.rect == where; });
    };
    // A client still answering the tiled size it was first given may undo
    // the first placing: place it again until it stays.
    for (int attempt = 0; attempt < 10; ++attempt) {
        if (!Run(command))
            return false;
        if (QTest::qWaitFor(placed, 2000))
            return true;
    }
    return false;
}

} // namespace Sway
