/*
 * Checks that TVersionInfo writes a program's file version into an attached QLabel, either when
 * the label is set or when Loaded runs. The cases cover a real program, one without version data,
 * design mode and a label that dies first.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>

#include "VersionInfo.h"

namespace {

// The built program sits beside the tests: build/logger/MX718.
QString builtProgram()
{
    // canonicalFilePath returns an empty string for a file that does not exist, which the first
    // test turns into a clear message.
    return QFileInfo(QCoreApplication::applicationDirPath() + "/../logger/MX718").canonicalFilePath();
}

}  // namespace

TEST(VersionInfo, BuiltProgramShowsItsFileVersion)
{
    const QString exe = builtProgram();
    ASSERT_FALSE(exe.isEmpty()) << "MX718 not built";
    // Starts with a different text, so a match proves the label was rewritten.
    QLabel label("6.0.10.161");
    TVersionInfo info(nullptr, exe);
    info.SetFileVersionLabel(&label);
    info.Loaded();
    EXPECT_EQ(label.text(), "4.5.0.0");
}

TEST(VersionInfo, ProgramWithoutVersionBlockGivesAnEmptyLabel)
{
    // The test binary itself carries no version block.
    QLabel label("6.0.10.161");
    TVersionInfo info;
    info.SetFileVersionLabel(&label);
    EXPECT_EQ(label.text(), "");
}

TEST(VersionInfo, DesigningShowsPlaceholderAndLoadedReplacesIt)
{
    QLabel label;
    TVersionInfo info(nullptr, builtProgram());
    info.SetDesigning(true);
    info.SetFileVersionLabel(&label);
    EXPECT_EQ(label.text(), "#File Version#");
    info.Loaded();
    EXPECT_EQ(label.text(), "4.5.0.0");
}

TEST(VersionInfo, ForgetsALabelDestroyedBeforeIt)
{
    TVersionInfo info(nullptr, builtProgram());
    {
        // The inner scope destroys the label while info lives on.
        QLabel label;
        info.SetFileVersionLabel(&label);
        EXPECT_EQ(info.FileVersionLabel(), &label);
    }
    EXPECT_EQ(info.FileVersionLabel(), nullptr);
    info.Loaded();  // must not touch the destroyed label
    info.SetFileVersionLabel(nullptr);
    EXPECT_EQ(info.FileVersionLabel(), nullptr);
}
