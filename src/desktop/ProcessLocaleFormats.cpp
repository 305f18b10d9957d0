#include "desktop/ProcessLocaleFormats.h"

#include <QLocale>

LocaleFormats::Formats ProcessLocaleFormats::Read() {
    if (m_set)
        return *m_set;
    const QLocale locale = QLocale::system();
    return {locale.dateFormat(QLocale::ShortFormat), locale.timeFormat(QLocale::LongFormat)};
}

bool ProcessLocaleFormats::Set(const Formats& formats) {
    m_set = formats;
    return true;
}
