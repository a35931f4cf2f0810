// Puts the whole process in a locale as a desktop set to it does: the C library's locale
// (QCoreApplication sets it from LANG, so printf, strtod and iostreams follow it) and the
// locale the conversions use. A locale whose data is missing fails the test instead of
// skipping it: scripts/deps.sh test generates the ones the tests use.
#pragma once

#include <QLocale>
#include <QString>
#include <clocale>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "core/Conversions.h"

// Texts in test failures as texts.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class ProcessLocale {
public:
    // name: "de_DE.UTF-8", "C.UTF-8"...
    explicit ProcessLocale(const std::string& name) : saved_(std::setlocale(LC_ALL, nullptr))
    {
        ok_ = std::setlocale(LC_ALL, name.c_str()) != nullptr;
        if (!ok_)
            ADD_FAILURE() << "the C library has no locale " << name << " here (scripts/deps.sh test generates it)";
        conv::SetFormatLocale(QtLocale(name));
    }
    ~ProcessLocale()
    {
        std::setlocale(LC_ALL, saved_.c_str());
        conv::ResetFormatLocale();
    }
    ProcessLocale(const ProcessLocale&) = delete;
    ProcessLocale& operator=(const ProcessLocale&) = delete;

    bool ok() const { return ok_; }

    // The locale Qt takes from LANG=name.
    static QLocale QtLocale(const std::string& name)
    {
        const QString base = QString::fromStdString(name).section(QLatin1Char('.'), 0, 0);
        return base == QLatin1String("C") || base == QLatin1String("POSIX") ? QLocale::c() : QLocale(base);
    }

private:
    std::string saved_;
    bool ok_ = false;
};
