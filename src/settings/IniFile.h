#pragma once

#include <QString>

// One file in the private-profile text form:
//   [Section]\r\nKey=Value\r\n...
// Section and key names match without regard to letter case. A key is
// appended at the end of its section on its first write and replaced in place
// afterwards; the section line is written with its first key; nothing is ever
// deleted. Values are stored exactly as given, read back cut to 2,047
// characters. New files are UTF-8 without a BOM; a file that starts with a
// UTF-16LE BOM is read and written as UTF-16LE (a lone byte at its end is
// no character and is dropped).
//
// Every call opens the file afresh; nothing is cached. A write replaces the
// file as a whole, so a crash or a full disk never leaves a half-written file;
// where the folder itself cannot be written but the file can, the file is
// rewritten in place once the room for the new content is secured. The first
// use in a run clears what a killed write left beside the file.
class IniFile final {
public:
    static constexpr int MaxValueLength = 2047;

    explicit IniFile(QString path);

    const QString& Path() const { return m_path; }
    // The stored text, or `def` when the key (or the file) is absent. Throws
    // EFileError when a file is there but cannot be read.
    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    // Throws EFileError("Unable to write to <path>") when the file cannot be written,
    // and likewise, leaving the file as it was, for a value or name holding a line
    // break (or a key with "=", a section with "]"): it could not be read back.
    void WriteString(const QString& section, const QString& key, const QString& value);

private:
    QString m_path;
};
