#include "settings/IniFile.h"

#include "common/AppError.h"
#include "common/FileStore.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QSet>

#include <optional>
#include <utility>

namespace {

enum class Encoding { Utf8, Utf16Le };

// One line as stored: its bytes (line end included) are written back
// untouched unless this very line changes, so other sections, comments and
// bytes we cannot decode survive every write.
struct Line {
    QByteArray body;    // without the line end
    QByteArray lineEnd; // CR LF, LF or nothing (the last line)
    QString text;       // the body decoded
};

struct Document {
    Encoding encoding = Encoding::Utf8;
    QByteArray bom;
    QList<Line> lines;
};

QString decode(const QByteArray& bytes, Encoding encoding) {
    if (encoding == Encoding::Utf8)
        return QString::fromUtf8(bytes);
    // Unit by unit, so that nothing (not even a stray surrogate) is altered.
    QString text;
    text.resize(bytes.size() / 2);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const auto lo = static_cast<unsigned char>(bytes.at(2 * i));
        const auto hi = static_cast<unsigned char>(bytes.at(2 * i + 1));
        text[i] = QChar(static_cast<char16_t>(lo | hi << 8));
    }
    return text;
}

QByteArray encode(const QString& text, Encoding encoding) {
    if (encoding == Encoding::Utf8)
        return text.toUtf8();
    QByteArray bytes;
    bytes.reserve(text.size() * 2);
    for (QChar c : text) {
        bytes.append(static_cast<char>(c.unicode() & 0xFF));
        bytes.append(static_cast<char>(c.unicode() >> 8));
    }
    return bytes;
}

Document parse(const QByteArray& bytes) {
    Document doc;
    if (bytes.startsWith("\xFF\xFE")) {
        doc.encoding = Encoding::Utf16Le;
        doc.bom = bytes.left(2);
    } else if (bytes.startsWith("\xEF\xBB\xBF")) {
        doc.bom = bytes.left(3);
    }
    qsizetype pos = doc.bom.size();

    const qsizetype unit = doc.encoding == Encoding::Utf8 ? 1 : 2;
    // A UTF-16 file cut inside its last unit: the lone byte is no character,
    // and writing after it would shift every later unit by one byte.
    const qsizetype size = bytes.size() - (bytes.size() - pos) % unit;
    while (pos < size) {
        // Find the next LF code unit.
        qsizetype end = pos;
        bool found = false;
        for (; end + unit <= size; end += unit) {
            if (bytes.at(end) == '\n' && (unit == 1 || bytes.at(end + 1) == '\0')) {
                found = true;
                break;
            }
        }
        Line line;
        if (found) {
            qsizetype bodyEnd = end;
            if (bodyEnd - unit >= pos && bytes.at(bodyEnd - unit) == '\r' &&
                (unit == 1 || bytes.at(bodyEnd - unit + 1) == '\0'))
                bodyEnd -= unit;
            line.body = bytes.mid(pos, bodyEnd - pos);
            line.lineEnd = bytes.mid(bodyEnd, end + unit - bodyEnd);
            pos = end + unit;
        } else {
            line.body = bytes.mid(pos, size - pos);
            pos = size;
            // A last line that lost its LF: the CR alone still ends it.
            if (line.body.size() >= unit && line.body.at(line.body.size() - unit) == '\r' &&
                (unit == 1 || line.body.at(line.body.size() - 1) == '\0')) {
                line.lineEnd = line.body.right(unit);
                line.body.chop(unit);
            }
        }
        line.text = decode(line.body, doc.encoding);
        doc.lines.append(std::move(line));
    }
    return doc;
}

// The name of a section line such as "[Main]", or nothing for other lines.
std::optional<QString> sectionName(const QString& text) {
    const QString t = text.trimmed();
    if (!t.startsWith(QLatin1Char('[')))
        return std::nullopt;
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    return (close < 0 ? t.mid(1) : t.mid(1, close - 1)).trimmed();
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Where a key lives: the first section of that name, the first line of the
// key within it, and the section's last non-blank line (where a new key goes).
struct Location {
    qsizetype sectionLine = -1;
    qsizetype keyLine = -1;
    qsizetype lastContentLine = -1;
    QString value;
};

Location locate(const Document& doc, const QString& section, const QString& key) {
    const QString wantedSection = section.trimmed();
    const QString wantedKey = key.trimmed();
    Location loc;
    for (qsizetype i = 0; i < doc.lines.size(); ++i) {
        const QString& text = doc.lines.at(i).text;
        if (const auto name = sectionName(text)) {
            if (loc.sectionLine >= 0)
                break;
            if (sameName(*name, wantedSection)) {
                loc.sectionLine = i;
                loc.lastContentLine = i;
            }
            continue;
        }
        if (loc.sectionLine < 0)
            continue;
        if (!text.trimmed().isEmpty())
            loc.lastContentLine = i;
        const qsizetype eq = text.indexOf(QLatin1Char('='));
        if (loc.keyLine < 0 && eq >= 0 && sameName(text.left(eq).trimmed(), wantedKey)) {
            loc.keyLine = i;
            loc.value = text.mid(eq + 1);
        }
    }
    return loc;
}

// The file's bytes; nothing when there is no file. Throws when a file is
// there but cannot be read.
std::optional<QByteArray> load(const QString& path, const QString& failure) {
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(failure);
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw EFileError(failure);
    return bytes;
}

bool hasLineBreak(const QString& text) {
    return text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
}

const QString kLineEnd = QStringLiteral("\r\n");

// Unfinished files of a write that was killed are cleared once per run,
// before the file is first used.
void ClearStaleTemporaries(const QString& path) {
    static QSet<QString> cleared;
    if (!cleared.contains(path)) {
        cleared.insert(path);
        FileStore::RemoveStaleTemporaries(path);
    }
}

} // namespace

IniFile::IniFile(QString path) : m_path(std::move(path)) {}

QString IniFile::ReadString(const QString& section, const QString& key, const QString& def) const {
    ClearStaleTemporaries(m_path);
    const auto bytes = load(m_path, QStringLiteral("Unable to read ") + m_path);
    if (!bytes)
        return def;
    const Location loc = locate(parse(*bytes), section, key);
    if (loc.keyLine < 0)
        return def;
    QString value = loc.value;
    if (value.size() > MaxValueLength) {
        // Never hand back half of a surrogate pair.
        qsizetype keep = MaxValueLength;
        if (value.at(keep - 1).isHighSurrogate())
            --keep;
        value.truncate(keep);
    }
    return value;
}

void IniFile::WriteString(const QString& section, const QString& key, const QString& value) {
    const QString failure = QStringLiteral("Unable to write to ") + m_path;
    ClearStaleTemporaries(m_path);
    // A line break would split the entry and plant lines of its own in the
    // file; names that cannot be read back as written are refused likewise.
    const QString trimmedKey = key.trimmed();
    if (hasLineBreak(section) || hasLineBreak(key) || hasLineBreak(value) ||
        section.contains(QLatin1Char(']')) || trimmedKey.isEmpty() ||
        key.contains(QLatin1Char('=')) || trimmedKey.startsWith(QLatin1Char('[')))
        throw EFileError(failure);

    const auto bytes = load(m_path, failure);
    Document doc = bytes ? parse(*bytes) : Document{};
    const Location loc = locate(doc, section, key);
    const QString entry = key + QLatin1Char('=') + value;

    const QByteArray lineEnd = encode(kLineEnd, doc.encoding);
    auto newLine = [&doc, &lineEnd](const QString& text) {
        Line line;
        line.body = encode(text, doc.encoding);
        line.lineEnd = lineEnd;
        return line;
    };
    // A last line without its line end (or with its CR only) gets a whole
    // one before anything follows it.
    const QByteArray cr = encode(QStringLiteral("\r"), doc.encoding);
    auto endLine = [&doc, &lineEnd, &cr](qsizetype index) {
        QByteArray& end = doc.lines[index].lineEnd;
        if (end.isEmpty() || end == cr)
            end = lineEnd;
    };

    if (loc.keyLine >= 0) {
        // In place, keeping the line end the line already had.
        doc.lines[loc.keyLine].body = encode(entry, doc.encoding);
    } else if (loc.sectionLine >= 0) {
        endLine(loc.lastContentLine);
        doc.lines.insert(loc.lastContentLine + 1, newLine(entry));
    } else {
        if (!doc.lines.isEmpty())
            endLine(doc.lines.size() - 1);
        doc.lines.append(newLine(QLatin1Char('[') + section + QLatin1Char(']')));
        doc.lines.append(newLine(entry));
    }

    QByteArray out = doc.bom;
    for (const Line& line : std::as_const(doc.lines))
        out += line.body + line.lineEnd;

    // The file is replaced as a whole, or rewritten in place only once the
    // room for it is there: a refused write leaves the old file as it was.
    if (FileStore::SaveFile(m_path, out))
        throw EFileError(failure);
}
