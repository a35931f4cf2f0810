// Test entry for binaries that need a QApplication (widgets, timers, socket notifiers).
// A watchdog ends the binary when one test runs far too long, so a modal window that
// nobody answers fails the run instead of hanging it. A test that leaves the process
// environment changed fails, and the environment is put back for the tests after it.
#include <QApplication>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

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

std::vector<std::string> environmentNow()
{
    std::vector<std::string> vars;
    for (char** e = environ; e && *e; ++e)
        vars.emplace_back(*e);
    std::sort(vars.begin(), vars.end());
    return vars;
}

class EnvironmentKeeper : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { m_before = environmentNow(); }
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        const std::vector<std::string> after = environmentNow();
        if (after == m_before)
            return;
        std::vector<std::string> gone, added;
        std::set_difference(m_before.begin(), m_before.end(), after.begin(), after.end(), std::back_inserter(gone));
        std::set_difference(after.begin(), after.end(), m_before.begin(), m_before.end(), std::back_inserter(added));
        std::string text;
        for (const std::string& v : gone)
            text += "\n  was " + v;
        for (const std::string& v : added)
            text += "\n  now " + v;
        ADD_FAILURE() << "the test left the environment changed:" << text;
        for (const std::string& v : added)
            ::unsetenv(v.substr(0, v.find('=')).c_str());
        for (const std::string& v : gone) {
            const size_t eq = v.find('=');
            ::setenv(v.substr(0, eq).c_str(), v.substr(eq + 1).c_str(), 1);
        }
    }
    std::vector<std::string> m_before;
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
    ::testing::UnitTest::GetInstance()->listeners().Append(new EnvironmentKeeper);
    startWatchdog(180);
    return RUN_ALL_TESTS();
}
