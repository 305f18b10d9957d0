#include "app/HotkeyPanel.h"
#include "app/ufrmMainUi.h"

#include "app/HotkeyBook.h"
#include "settings/IniHelper.h"
#include "ui/BringBack.h"

#include <QLabel>
#include <QLineEdit>

HotkeyPanel::HotkeyPanel(Links links)
    : m_links(std::move(links)),
      m_book(std::make_unique<HotkeyBook>(
          m_links.service, [](const QString& keyName, const QString& number) {
              return WriteIniString(SettingsSection(), keyName, number);
          })) {}

HotkeyPanel::~HotkeyPanel() = default;

void HotkeyPanel::Apply(Setting key, QLineEdit* edit, QLineEdit* otherEdit) {
    const HotkeyBook::Applied applied =
        m_book->Apply(SettingName(key), edit->text(), otherEdit->text());
    m_id = applied.id;
    m_links.say(applied.message);
}

void HotkeyPanel::edtHotKeyShowChange() {
    Apply(Setting::HotKeyShow, m_links.ui->edtHotKeyShow, m_links.ui->edtHotKeyCapture);
}

void HotkeyPanel::edtHotKeyCaptureChange() {
    Apply(Setting::HotKeyCapture, m_links.ui->edtHotKeyCapture, m_links.ui->edtHotKeyShow);
}

void HotkeyPanel::WMHotKey(int modifiers, int vk) {
    const HotkeyBook::Press press = HotkeyBook::Pressed(
        modifiers, vk, m_links.ui->edtHotKeyShow->text(), m_links.ui->edtHotKeyCapture->text());
    if (press.toggleWindow)
        ToggleWindow();
    if (press.shoot)
        m_links.shootNow();
}

void HotkeyPanel::HotKeyRefused(int modifiers, int vk, const QString& reason) {
    m_links.say(m_book->Refused(modifiers, vk, reason));
    ShowHotKeyNote();
}

void HotkeyPanel::ShowHotKeyNote() {
    const QString note = m_book->ReservedNote();
    m_links.ui->lblHotKeyNote->setText(note);
    m_links.ui->lblHotKeyNote->setVisible(!note.isEmpty());
}

void HotkeyPanel::ToggleWindow() {
    // A minimised window counts as visible and is hidden too.
    if (m_links.window->isVisible()) {
        m_links.window->hide();
        return;
    }
    BringBack(m_links.window);
}

void HotkeyPanel::ReleaseAll() {
    m_book->Release(SettingName(Setting::HotKeyShow));
    m_book->Release(SettingName(Setting::HotKeyCapture));
}
