// A logger on the far side of a pseudo-terminal, driven inside the test's event loop:
// it answers the model query and the poll, records every byte the program sent, and can
// be told to fall silent.
#pragma once

#include <QByteArray>
#include <QSocketNotifier>
#include <QString>
#include <array>
#include <cstdint>
#include <stdexcept>

#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

class LoggerPeer {
public:
    using Payload = std::array<uint8_t, 8>;

    // 23.5 degrees Celsius, 45.0 %RH, battery 3, memory 2.
    static Payload Celsius235() { return {235, 0, 194, 1, 3, 2, 0x01, 0}; }

    static QByteArray LiveFrame(const Payload& p)
    {
        QByteArray f(1, char(0xEF));
        for (uint8_t b : p)
            f.append(char(b));
        f.append(char(0xFE));
        return f;
    }

    LoggerPeer()
    {
        char name[256] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
            throw std::runtime_error("openpty failed");
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
        path = QString::fromLocal8Bit(name);
        m_notifier = new QSocketNotifier(m_master, QSocketNotifier::Read);
        QObject::connect(m_notifier, &QSocketNotifier::activated, [this] { OnReadable(); });
    }
    ~LoggerPeer() { Close(); }
    LoggerPeer(const LoggerPeer&) = delete;
    LoggerPeer& operator=(const LoggerPeer&) = delete;

    // Hangs up: the program's port sees the device vanish.
    void Close()
    {
        delete m_notifier;
        m_notifier = nullptr;
        if (m_master >= 0)
            ::close(m_master);
        if (m_slave >= 0)
            ::close(m_slave);
        m_master = m_slave = -1;
    }

    void Send(const QByteArray& bytes)
    {
        if (m_master >= 0)
            (void)!::write(m_master, bytes.constData(), size_t(bytes.size()));
    }

    // Pulls whatever the program wrote without waiting for the event loop.
    void Drain() { OnReadable(); }

    QString path;
    bool answerModel = true;
    QByteArray modelReply = QByteArray("\xEF" "718" "\xFE");
    bool answerPoll = true;
    Payload payload = Celsius235();
    QByteArray received;  // every byte the program wrote
    int polls = 0;
    int framedPolls = 0;
    int modelQueries = 0;

private:
    void OnReadable()
    {
        if (m_master < 0)
            return;
        char buf[512];
        for (;;) {
            const ssize_t n = ::read(m_master, buf, sizeof buf);
            if (n <= 0)
                break;
            received.append(buf, int(n));
            m_pending.append(buf, int(n));
        }
        Answer();
    }

    void Answer()
    {
        for (;;) {
            const qsizetype ef = m_pending.indexOf(char(0xEF));
            const qsizetype stx = m_pending.indexOf(QByteArray("\x02\x41\xC1\x03", 4));
            if (stx >= 0 && (ef < 0 || stx < ef)) {
                m_pending.remove(0, stx + 4);
                ++framedPolls;
                if (answerPoll)
                    Send(LiveFrame(payload));
                continue;
            }
            if (ef < 0 || ef + 2 >= m_pending.size()) {
                if (ef > 0)
                    m_pending.remove(0, ef);
                return;
            }
            const char letter = m_pending[ef + 1];
            const bool framed = uint8_t(m_pending[ef + 2]) == 0xFE;
            m_pending.remove(0, ef + (framed ? 3 : 1));
            if (!framed)
                continue;
            if (letter == 'M') {
                ++modelQueries;
                if (answerModel)
                    Send(modelReply);
            } else if (letter == 'A') {
                ++polls;
                if (answerPoll)
                    Send(LiveFrame(payload));
            }
        }
    }

    int m_master = -1;
    int m_slave = -1;  // our own hold on the slave side keeps the master readable
    QSocketNotifier* m_notifier = nullptr;
    QByteArray m_pending;
};
