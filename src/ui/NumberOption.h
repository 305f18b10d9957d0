#pragma once

#include "settings/Settings.h"

#include <QObject>
#include <QString>

class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;
class UpDown;

// One option of a number, on one row of a tab: "只保留最近 [30] 天的截图". With a
// check box before the number, the option is one stored value: 0 while the
// box is unchecked, else the number (kept and greyed while unchecked, so
// checking the box again brings it back). Without one, a label stands
// there and the value is the number.
//
// The row's parts are children of `parent` at fixed places, as every other
// control of the window; the keyboard goes from the box to the number.
class NumberOption final : public QObject {
    Q_OBJECT
public:
    struct Texts {
        QString before;     // the box's or the label's text
        QString after;      // the unit after the number
        QString tip;        // the tooltip of the row's parts
        QString numberName; // the number's accessible name
    };

    // `fallback` is the number shown while the stored value is 0.
    NumberOption(QWidget* parent, const char* name, bool checkable, const Texts& texts, int min,
                 int max, int fallback, int x, int y, int beforeWidth, int numberWidth);
    // The row of a key of the settings table: named after it, with its range
    // and, where 0 turns it off, a check box and the number shown while off
    // (else its default).
    NumberOption(QWidget* parent, Setting key, const Texts& texts, int x, int y, int beforeWidth,
                 int numberWidth);

    // 0 when unchecked; the number otherwise.
    int Value() const;
    // From code: no Changed. A value out of range shows as unchecked (or,
    // without a box, as the fallback).
    void SetValue(int value);
    // Greys the row's number (a row without a box that depends on another
    // option).
    void SetEnabled(bool enabled);
    // Gives the keyboard order: the box (if any), then the number.
    QWidget* First() const;
    QLineEdit* Number() const { return m_number; }
    QCheckBox* Box() const { return m_box; }
    UpDown* Steps() const { return m_steps; }

signals:
    // The user changed the value (a click, a number typed in range, a step).
    void Changed(int value);

private:
    void NumberEdited();
    void ShowChecked(bool checked);

    QCheckBox* m_box = nullptr;
    QLabel* m_label = nullptr;
    QLineEdit* m_number = nullptr;
    UpDown* m_steps = nullptr;
    QLabel* m_unit = nullptr;
    int m_min;
    int m_max;
    int m_lastNumber;
};
