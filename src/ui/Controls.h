#pragma once

#include <QColor>
#include <QLabel>
#include <QLatin1String>
#include <QLineEdit>
#include <QPalette>
#include <QString>
#include <QWidget>

// The dark window's plain controls, each named and placed as the tabs lay
// them out: the main window's own and those a feature adds to a tab.
namespace controls {

inline const QColor kText(0x99, 0x89, 0x89); // 9013657

template <class W> W* place(W* w, const char* name, int x, int y, int width, int height) {
    w->setObjectName(QLatin1String(name));
    w->setGeometry(x, y, width, height);
    return w;
}

inline QLabel* label(QWidget* parent, const char* name, const QString& text, int x, int y, int w,
                     int h) {
    auto* l = place(new QLabel(text, parent), name, x, y, w, h);
    QPalette p = l->palette();
    p.setColor(QPalette::WindowText, kText);
    l->setPalette(p);
    return l;
}

inline QLineEdit* edit(QWidget* parent, const char* name, const QString& text, int x, int y, int w,
                       int h) {
    auto* e = place(new QLineEdit(text, parent), name, x, y, w, h);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, Qt::black);
    p.setColor(QPalette::Text, kText);
    e->setPalette(p);
    return e;
}

} // namespace controls
