#include "desktop/win32/WinPaths.h"

#include "common/FileStore.h"

#include <QDir>
#include <QFileInfo>

namespace {

std::function<std::optional<quint64>(const QString&)>& identityForTests() {
    static std::function<std::optional<quint64>(const QString&)> identity;
    return identity;
}

} // namespace

std::optional<quint64> FakeMountForTests(const QString& path) {
    return identityForTests() ? identityForTests()(path) : std::nullopt;
}

namespace FileStore {

void SetMountIdentityForTests(std::function<std::optional<quint64>(const QString& path)> identity) {
    identityForTests() = std::move(identity);
}

} // namespace FileStore

std::wstring LongPath(const QString& path) {
    QString native = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
    if (native.startsWith(QLatin1String("\\\\?\\")))
        return native.toStdWString();
    if (native.startsWith(QLatin1String("\\\\")))
        native = QStringLiteral("\\\\?\\UNC\\") + native.mid(2);
    else
        native.prepend(QLatin1String("\\\\?\\"));
    return native.toStdWString();
}

QString ErrorText(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD size = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString out = size ? QString::fromWCharArray(text, int(size)).trimmed()
                       : QStringLiteral("error %1").arg(error);
    LocalFree(text);
    return out;
}

std::optional<QList<WIN32_FIND_DATAW>> FolderEntries(const QString& folder) {
    WIN32_FIND_DATAW found;
    const std::wstring pattern = LongPath(folder) + L"\\*";
    const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                         FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE)
        return std::nullopt;
    QList<WIN32_FIND_DATAW> entries;
    do {
        const std::wstring name = found.cFileName;
        if (name != L"." && name != L"..")
            entries.append(found);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return entries;
}
