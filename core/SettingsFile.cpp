#include "SettingsFile.h"

#include <QDir>
#include <QFile>

#include "core/PlainFile.h"
#include "core/SafeSave.h"

namespace settings {

namespace {

// Reads lines the way a text stream with an 80-byte line buffer does: CR LF is one line
// end, a line longer than MaxLineLength is cut and leaves the stream failed, and a failed
// stream gives empty lines from then on.
class LineReader {
public:
    explicit LineReader(const QByteArray& bytes) : m_bytes(bytes) {}

    bool AtEnd() const { return m_eof; }

    QByteArray ReadLine()
    {
        if (m_failed || m_eof) {
            m_failed = true;
            return {};
        }
        QByteArray line;
        for (;;) {
            if (m_pos >= m_bytes.size()) {
                m_eof = true;
                if (line.isEmpty())
                    m_failed = true;
                return line;
            }
            const char c = m_bytes[m_pos];
            const bool crlf = c == '\r' && m_pos + 1 < m_bytes.size() && m_bytes[m_pos + 1] == '\n';
            if (c == '\n' || crlf) {
                m_pos += crlf ? 2 : 1;
                return line;
            }
            if (line.size() >= MaxLineLength) {
                m_failed = true;
                return line;
            }
            line.append(c);
            ++m_pos;
        }
    }

private:
    const QByteArray& m_bytes;
    qsizetype m_pos = 0;
    bool m_eof = false;
    bool m_failed = false;
};

int ToInt(const QByteArray& text, int fallback)
{
    bool ok = false;
    const int v = QString::fromLatin1(text).toInt(&ok);
    return ok ? v : fallback;
}

}  // namespace

Values ParseSettings(const QByteArray& bytes, Values start)
{
    Values v = start;
    LineReader r(bytes);
    if (r.AtEnd())
        return v;
    r.ReadLine();
    if (r.AtEnd())
        return v;
    v.PortIndex = ToInt(r.ReadLine(), 0);
    if (r.AtEnd())
        return v;
    r.ReadLine();
    if (r.AtEnd())
        return v;
    v.AutoScale = ToInt(r.ReadLine(), 1);
    return v;
}

QByteArray FormatSettings(const Values& v)
{
    return QByteArray("[COM PORT]\r\n") + QByteArray::number(v.PortIndex) + "\r\n[AutoScale]\r\n" +
           QByteArray::number(v.AutoScale) + "\r\n";
}

Values ReadSettingsFile(const QString& path, Values start)
{
    // A pipe in its place would hold the start-up until something writes to it: it counts
    // as a file that cannot be read.
    QFile f;
    if (!plainfile::OpenForReading(f, path))
        return start;
    // Four cut lines are all that is read: the rest of a file of any size never matters.
    constexpr qint64 Enough = 16 * (MaxLineLength + 2);
    return ParseSettings(f.read(Enough), start);
}

bool WriteSettingsFile(const QString& path, const Values& v, QString* error)
{
    return safesave::WriteFile(path, FormatSettings(v), error);
}

QString DetermineDataFolder(const std::optional<QString>& documents)
{
    if (!documents)
        return {};
    const QString folder = *documents + QStringLiteral("/MX718/");
    if (!QDir(folder).exists() && !QDir().mkdir(folder))
        return *documents + QLatin1Char('/');
    return folder;
}

}  // namespace settings
