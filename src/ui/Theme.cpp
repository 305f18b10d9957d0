#include "ui/Theme.h"

#include <QApplication>
#include <QFile>
#include <QPalette>
#include <QStyle>
#include <QStyleFactory>

namespace {

const QColor kWindow(0x2D, 0x25, 0x25);
const QColor kText(0x99, 0x89, 0x89);     // 9013657, every label and edit
const QColor kListText(0x87, 0x86, 0x86); // 8816263, the drop-down lists
const QColor kBar(0x1D, 0x1D, 0x1D);      // tabs and the status bar
const QColor kButton(0x3A, 0x30, 0x30);
const QColor kGarnet(0x7A, 0x2E, 0x3A);
const QColor kDisabledText(0x5E, 0x54, 0x54);

void SetBoth(QPalette& p, QPalette::ColorRole role, const QColor& colour) {
    p.setColor(QPalette::Active, role, colour);
    p.setColor(QPalette::Inactive, role, colour);
}

// A control whose field is black, with its own text colour.
QPalette BlackField(const QPalette& base, const QColor& text) {
    QPalette p = base;
    SetBoth(p, QPalette::Base, Qt::black);
    SetBoth(p, QPalette::Text, text);
    return p;
}

} // namespace

void InitResources() {
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(resources);
        done = true;
    }
}

QPalette DarkPalette() {
    QPalette p;
    SetBoth(p, QPalette::Window, kWindow);
    SetBoth(p, QPalette::WindowText, kText);
    SetBoth(p, QPalette::Base, Qt::black);
    SetBoth(p, QPalette::AlternateBase, kBar);
    SetBoth(p, QPalette::Text, kText);
    SetBoth(p, QPalette::PlaceholderText, kDisabledText);
    SetBoth(p, QPalette::Button, kButton);
    SetBoth(p, QPalette::ButtonText, kText);
    SetBoth(p, QPalette::BrightText, QColor(0xF0, 0xE6, 0xE6));
    SetBoth(p, QPalette::ToolTipBase, kBar);
    SetBoth(p, QPalette::ToolTipText, kText);
    SetBoth(p, QPalette::Highlight, kGarnet);
    SetBoth(p, QPalette::HighlightedText, QColor(0xE8, 0xDC, 0xDC));
    SetBoth(p, QPalette::Link, QColor(0xC0, 0x70, 0x80));
    SetBoth(p, QPalette::LinkVisited, QColor(0x9A, 0x5A, 0x68));
    // The bevel shades Fusion derives its frames and gradients from.
    SetBoth(p, QPalette::Light, QColor(0x4E, 0x42, 0x42));
    SetBoth(p, QPalette::Midlight, QColor(0x40, 0x36, 0x36));
    SetBoth(p, QPalette::Mid, QColor(0x26, 0x1F, 0x1F));
    SetBoth(p, QPalette::Dark, QColor(0x1A, 0x15, 0x15));
    SetBoth(p, QPalette::Shadow, QColor(0x0A, 0x08, 0x08));

    p.setColor(QPalette::Disabled, QPalette::Window, kWindow);
    p.setColor(QPalette::Disabled, QPalette::WindowText, kDisabledText);
    p.setColor(QPalette::Disabled, QPalette::Base, QColor(0x14, 0x11, 0x11));
    p.setColor(QPalette::Disabled, QPalette::Text, kDisabledText);
    p.setColor(QPalette::Disabled, QPalette::Button, QColor(0x30, 0x28, 0x28));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, kDisabledText);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x4A, 0x30, 0x34));
    p.setColor(QPalette::Disabled, QPalette::HighlightedText, kDisabledText);
    p.setColor(QPalette::Disabled, QPalette::Light, QColor(0x3A, 0x31, 0x31));
    p.setColor(QPalette::Disabled, QPalette::Midlight, QColor(0x34, 0x2B, 0x2B));
    p.setColor(QPalette::Disabled, QPalette::Mid, QColor(0x26, 0x1F, 0x1F));
    p.setColor(QPalette::Disabled, QPalette::Dark, QColor(0x1A, 0x15, 0x15));
    p.setColor(QPalette::Disabled, QPalette::Shadow, QColor(0x0A, 0x08, 0x08));
    return p;
}

void ApplyDarkTheme(QApplication& app) {
    InitResources();
    // The style first: a new style resets the palette.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    const QPalette dark = DarkPalette();
    QApplication::setPalette(dark);
    QApplication::setPalette(BlackField(dark, kText), "QLineEdit");

    // Fusion paints a drop-down list as a button, so the button roles carry
    // the list's black face too.
    QPalette list = BlackField(dark, kListText);
    SetBoth(list, QPalette::Button, Qt::black);
    SetBoth(list, QPalette::ButtonText, kListText);
    SetBoth(list, QPalette::WindowText, kListText);
    QApplication::setPalette(list, "QComboBox");

    QPalette bar = dark;
    SetBoth(bar, QPalette::Window, kBar);
    QApplication::setPalette(bar, "QStatusBar");
    QPalette tabs = dark;
    SetBoth(tabs, QPalette::Button, kBar);
    QApplication::setPalette(tabs, "QTabBar");

    QFile sheet(QStringLiteral(":/style/dark.qss"));
    if (sheet.open(QIODevice::ReadOnly)) {
        app.setStyleSheet(QString::fromUtf8(sheet.readAll()));
    }
}
