// Serial port: our stand-in for the serial-port component the forms were designed on.
// Opens a device by name with termios, 8N1, raw. Receive events are delivered on the UI
// thread through a socket notifier (in the event loop or inside WaitMilliseconds), never
// nested inside a running receive handler. Errors go through OnError; the abort action
// turns them into a silent EAbort that the running handler may catch or let end it.
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <stdexcept>

class QSocketNotifier;
struct termios;

// A silent abort: ends the running command without a message.
struct EAbort : std::exception {
    const char* what() const noexcept override { return "Operation aborted"; }
};

// A serial-port error, raised when no OnError handler asks for an abort.
struct EComError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

enum class TComErrorAction { caNone, caAbort };

class TComPort : public QObject {
    Q_OBJECT
public:
    using RxHandler = std::function<void()>;
    using ErrorHandler = std::function<void(const EComError&, TComErrorAction&)>;

    explicit TComPort(QObject* parent = nullptr);
    ~TComPort() override;  // closes the port

    // Device name as the user sees it. A name without '/' is taken under /dev/,
    // a name with '/' is used as it stands. Changing it while open reopens the port.
    QString DeviceName() const;
    void SetDeviceName(const QString& name);
    // The path actually opened for the current DeviceName.
    QString DevicePath() const;
    // The same rule for any name; a leading Windows device prefix "\\.\" is dropped.
    static QString DevicePathFor(const QString& name);

    int BaudRate() const;
    void SetBaudRate(int baud);  // applied at once while open

    bool Active() const;
    void SetActive(bool open);  // open or close; a failing open reports through OnError

    // Receive event; empty detaches it. Attach and detach at any time.
    void SetOnRxChar(RxHandler handler);
    bool HasRxHandler() const;
    // The handler sees every error first; setting the action to caAbort turns it into EAbort,
    // leaving it at caNone raises the EComError. Errors of the receive notifier (a device
    // that vanished) and exceptions out of OnRxChar end inside the event: an abort silently,
    // anything else in the error box.
    void SetOnError(ErrorHandler handler);

    // One write of the whole buffer, not waiting for the bytes to leave. Returns bytes written.
    int WriteBytes(const void* data, int count);
    int WriteString(const QByteArray& bytes) { return WriteBytes(bytes.constData(), int(bytes.size())); }
    // Reads up to count bytes that are waiting now; never blocks. Returns bytes read.
    int ReadBytes(void* data, int count);
    // Bytes the OS has received and not yet read; right without processing events.
    int PendingInputBytes();
    // Waits up to timeoutMs for input to arrive (poll on the descriptor), without processing events.
    bool WaitForInput(int timeoutMs);
    void ClearInputBuffer();   // nothing happens while the port is closed
    void ClearOutputBuffer();

    // A serial port as the system knows it: its device path and whether a USB device stands
    // behind it (a USB-serial bridge, a CDC-ACM modem and the like).
    struct SystemPort {
        QString path;
        bool usb = false;
    };

    // The machine's serial ports, then the virtual ports registered in VirtualPortFolder().
    static QStringList ListSerialPorts();
    // Every serial port the system knows (udev through QSerialPortInfo), in no particular order.
    static QList<SystemPort> SystemSerialPorts();
    // The port list from its two sources: the system's ports ordered as a user looks for them
    // (USB-serial bridges, other USB ports, on-board UARTs, Bluetooth and the rest; natural order
    // within each kind, so ttyUSB2 comes before ttyUSB10), then VirtualPorts(virtualFolder).
    static QStringList MergePortList(QList<SystemPort> system, const QString& virtualFolder);
    // Per-user folder of symlinks to virtual ports (the simulated logger registers there):
    // $XDG_RUNTIME_DIR/korvane-ports, or /tmp/korvane-ports-<uid> when that is not set.
    static QString VirtualPortFolder();
    // The entries of a virtual-port folder in natural order, leaving out links whose port is
    // gone. Empty unless the folder is a real folder (not a link) of the user's own that
    // neither its group nor others can write: ports listed here are opened and sent the
    // model query, so nobody else may plant entries in it.
    static QStringList VirtualPorts(const QString& folder);
    // Whether a name leads (through links, by the rule of DevicePathFor) to one of the ports
    // of a list. IsSerialPort asks it of ListSerialPorts(): a name typed by hand may lead to
    // any device, also to a terminal ("tty" is the one the program was started from).
    static bool IsPortOf(const QString& name, const QStringList& ports);
    static bool IsSerialPort(const QString& name);

private:
    // Calls OnError; throws EAbort when it asks for the abort, else EComError.
    [[noreturn]] void reportError(const QString& text);
    void requireOpen(const char* what);
    void applySettings();
    void closePort();
    void updateNotifier();
    void onReadable();

    QString m_deviceName = QStringLiteral("COM1");
    int m_baud = 19200;
    int m_fd = -1;
    RxHandler m_onRx;
    ErrorHandler m_onError;
    QSocketNotifier* m_notifier = nullptr;
    bool m_inRxHandler = false;
    bool m_redeliverPending = false;
    bool m_hungUp = false;
    // The device's settings before we made it raw, put back when we let it go.
    std::unique_ptr<termios> m_savedSettings;
};
