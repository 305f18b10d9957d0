#pragma once

#include "desktop/LocaleFormats.h"

#include <optional>

// Formats kept by the program alone, for systems without shared per-user
// format settings: they start as Qt's idea of the user's locale, and what is
// set holds for this process only; other programs are left alone.
class ProcessLocaleFormats final : public LocaleFormats {
public:
    Formats Read() override;
    bool Set(const Formats& formats) override;

private:
    std::optional<Formats> m_set;
};
