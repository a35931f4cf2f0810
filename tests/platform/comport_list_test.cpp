// The port list: the system's ports in the order a user looks for them, then the usable
// entries of the virtual-port folder, which is trusted only when nobody else can write it.
#include "platform/ComPort.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using SP = TComPort::SystemPort;

TEST(PortListOrder, UsbBridgesFirstThenOtherUsbThenUartsThenBluetoothInNaturalOrder)
{
    // As udev may hand them over: in no useful order.
    const QList<SP> system = {
        {"/dev/ttyS10", false}, {"/dev/rfcomm0", false},     {"/dev/ttyUSB10", true}, {"/dev/ttyACM1", true},
        {"/dev/ttyS2", false},  {"/dev/ttyCH343USB0", true}, {"/dev/ttyUSB2", true},  {"/dev/ttyAMA0", false},
        {"/dev/ttyS0", false},  {"/dev/ttyACM0", true},      {"/dev/ttyUSB0", false},
    };
    const QStringList expected = {
        "/dev/ttyUSB0", "/dev/ttyUSB2", "/dev/ttyUSB10",                 // USB-serial bridges
        "/dev/ttyACM0", "/dev/ttyACM1", "/dev/ttyCH343USB0",             // other USB ports
        "/dev/ttyAMA0", "/dev/ttyS0",   "/dev/ttyS2",    "/dev/ttyS10",  // on-board UARTs
        "/dev/rfcomm0",                                                  // Bluetooth
    };
    EXPECT_EQ(TComPort::MergePortList(system, QStringLiteral("/nonexistent/korvane-ports")), expected);

    // The order does not depend on the order the system lists them in.
    QList<SP> reversed(system.rbegin(), system.rend());
    EXPECT_EQ(TComPort::MergePortList(reversed, QStringLiteral("/nonexistent/korvane-ports")), expected);
}

TEST(PortListOrder, NoSystemPortsAndNoFolderGiveAnEmptyList)
{
    EXPECT_TRUE(TComPort::MergePortList({}, QStringLiteral("/nonexistent/korvane-ports")).isEmpty());
}

class PtyPort {
public:
    PtyPort()
    {
        char name[256] = {};
        if (::openpty(&master, &slave, name, nullptr, nullptr) == 0)
            path = QString::fromLocal8Bit(name);
    }
    ~PtyPort()
    {
        if (master >= 0)
            ::close(master);
        if (slave >= 0)
            ::close(slave);
    }
    int master = -1;
    int slave = -1;
    QString path;
};

class VirtualFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(base.isValid());
        ASSERT_FALSE(pty.path.isEmpty());
        folder = base.path() + QStringLiteral("/korvane-ports");
        ASSERT_TRUE(QDir().mkdir(folder));
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0700), 0);
        ASSERT_TRUE(QFile::link(pty.path, folder + QStringLiteral("/mx718-sim")));
    }
    QTemporaryDir base;
    PtyPort pty;
    QString folder;
};

TEST_F(VirtualFolderTest, SystemPortsComeFirstThenTheLiveLinksInNaturalOrder)
{
    PtyPort other;
    ASSERT_TRUE(QFile::link(other.path, folder + QStringLiteral("/mx718-sim-10")));
    ASSERT_TRUE(QFile::link(pty.path, folder + QStringLiteral("/mx718-sim-2")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent/pts/77"), folder + QStringLiteral("/stale")));

    const QStringList ports = TComPort::MergePortList({{"/dev/ttyS0", false}, {"/dev/ttyUSB0", true}}, folder);
    EXPECT_EQ(ports, (QStringList{"/dev/ttyUSB0", "/dev/ttyS0", folder + "/mx718-sim", folder + "/mx718-sim-2",
                                  folder + "/mx718-sim-10"}));
}

// A simulator killed before it could take its link away leaves it; the system later gives the
// terminal's number to another program, whose terminal is younger than the link: not ours.
TEST_F(VirtualFolderTest, ALinkOlderThanTheTerminalItLeadsToIsLeftOut)
{
    const QString link = folder + QStringLiteral("/mx718-sim");
    ASSERT_TRUE(TComPort::VirtualPorts(folder).contains(link)) << "made after its terminal";
    const timespec anHourBefore[2] = {{time(nullptr) - 3600, 0}, {time(nullptr) - 3600, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(link).constData(), anHourBefore, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_FALSE(TComPort::VirtualPorts(folder).contains(link));
    EXPECT_TRUE(TComPort::MergePortList({}, folder).isEmpty());

    // Only a pseudo-terminal's number is given out again: a link of the user's own to another
    // device keeps its place however old it is.
    const QString device = base.path() + QStringLiteral("/device");
    const QString own = folder + QStringLiteral("/adapter");
    ASSERT_TRUE(QFile::link(device, own));
    QFile made(device);
    ASSERT_TRUE(made.open(QIODevice::WriteOnly));
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(own).constData(), anHourBefore, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_TRUE(TComPort::VirtualPorts(folder).contains(own));
}

TEST_F(VirtualFolderTest, OnlyAFolderOfOurOwnThatNobodyElseCanWriteCounts)
{
    const struct {
        mode_t mode;
        bool listed;
    } cases[] = {
        {0700, true}, {0750, true}, {0755, true}, {0500, true},
        {0770, false}, {0775, false}, {0720, false}, {0702, false}, {0777, false}, {01777, false},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), c.mode), 0);
        const QStringList listed = TComPort::VirtualPorts(folder);
        EXPECT_EQ(listed.contains(folder + QStringLiteral("/mx718-sim")), c.listed) << std::oct << c.mode;
        EXPECT_EQ(TComPort::MergePortList({}, folder).isEmpty(), !c.listed) << std::oct << c.mode;
    }
}

TEST_F(VirtualFolderTest, AFolderReachedThroughALinkIsRefusedEvenWhenItsTargetIsGood)
{
    const QString link = base.path() + QStringLiteral("/linked-ports");
    ASSERT_TRUE(QFile::link(folder, link));
    ASSERT_FALSE(TComPort::VirtualPorts(folder).isEmpty());
    EXPECT_TRUE(TComPort::VirtualPorts(link).isEmpty());
    EXPECT_TRUE(TComPort::MergePortList({{"/dev/ttyS0", false}}, link) == QStringList{"/dev/ttyS0"});
}

TEST_F(VirtualFolderTest, AFileInTheFolderPlaceOrAMissingFolderListsNothing)
{
    const QString file = base.path() + QStringLiteral("/plain-file");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_TRUE(TComPort::VirtualPorts(file).isEmpty());
    EXPECT_TRUE(TComPort::VirtualPorts(base.path() + QStringLiteral("/missing")).isEmpty());
}

TEST_F(VirtualFolderTest, AFolderThatBelongsToAnotherUserIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder away needs root";
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), ::getuid() + 4242, ::getgid()), 0);
    EXPECT_TRUE(TComPort::VirtualPorts(folder).isEmpty());
}

}  // namespace
