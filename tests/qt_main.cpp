// Test entry for binaries that need a QApplication (widgets, timers, socket notifiers).
// A watchdog ends the binary when one test runs far too long, so a modal window that
// nobody answers fails the run instead of hanging it.
#include <QApplication>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

std::atomic<long long> g_testStarted{0};
std::string g_testName;  // written before g_testStarted, read after it

long long nowSeconds()
{
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

class Watchdog : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& info) override
    {
        g_testName = std::string(info.test_suite_name()) + "." + info.name();
        g_testStarted = nowSeconds();
    }
    void OnTestEnd(const ::testing::TestInfo&) override { g_testStarted = 0; }
};

void startWatchdog(int limitSeconds)
{
    std::thread([limitSeconds] {
        for (;;) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            const long long started = g_testStarted;
            if (started != 0 && nowSeconds() - started > limitSeconds) {
                std::fprintf(stderr, "\n%s ran longer than %d s: stopped by the watchdog\n", g_testName.c_str(),
                             limitSeconds);
                std::fflush(stderr);
                std::_Exit(3);
            }
        }
    }).detach();
}

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
    startWatchdog(180);
    return RUN_ALL_TESTS();
}
