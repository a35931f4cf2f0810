// Non-visual component that shows the running program's file version in a label.
// It reads the version once, when it is created; naming the label is all a form does.
#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>

class TVersionInfo : public QObject {
    Q_OBJECT
public:
    // Reads the version block of the executable at executablePath (the running program
    // when empty).
    explicit TVersionInfo(QObject* owner = nullptr, const QString& executablePath = QString());
    ~TVersionInfo() override = default;

    QLabel* FileVersionLabel() const;
    void SetFileVersionLabel(QLabel* value);
    // Called once the owning form is complete.
    void Loaded();
    QString FileVersion() const { return m_fileVersion; }

    // The component is on a form in a designer: the label shows a placeholder.
    void SetDesigning(bool designing) { m_designing = designing; }

private:
    // The label went away before us: forget it (QPointer does this on destruction).
    void Notification(QObject* component);

    QString m_fileVersion;
    // Held as a plain QObject: the label's destroyed signal comes from ~QWidget, when the
    // object is no QLabel any more, and a QPointer<QLabel> would cast it to one.
    QPointer<QObject> m_label;
    bool m_designing = false;
};
