/*
 * Reads a program file's version once at construction and writes it into the attached label,
 * watching that label's destroyed signal so that no dead pointer is kept.
 */
#include "VersionInfo.h"

#include <QCoreApplication>
#include <QLabel>

#include "core/VersionBlock.h"

TVersionInfo::TVersionInfo(QObject* owner, const QString& executablePath) : QObject(owner)
{
    const QString path = executablePath.isEmpty() ? QCoreApplication::applicationFilePath() : executablePath;
    m_fileVersion = verinfo::ReadFileVersion(path);
}

QLabel* TVersionInfo::FileVersionLabel() const
{
    // qobject_cast asks the object itself: a label half way through destruction gives null.
    return qobject_cast<QLabel*>(m_label.data());
}

void TVersionInfo::SetFileVersionLabel(QLabel* value)
{
    // Otherwise the old label's destruction would still reach Notification, and setting the same
    // label again would connect it twice.
    if (m_label) disconnect(m_label, nullptr, this, nullptr);
    if (value) {
        value->setText(m_designing ? QStringLiteral("#File Version#") : m_fileVersion);
        connect(value, &QObject::destroyed, this, [this](QObject* o) { Notification(o); });
    }
    m_label = value;
}

void TVersionInfo::Loaded()
{
    if (QLabel* label = FileVersionLabel()) label->setText(m_fileVersion);
}

void TVersionInfo::Notification(QObject* component)
{
    if (component == m_label.data() || m_label.isNull()) m_label = nullptr;
}
