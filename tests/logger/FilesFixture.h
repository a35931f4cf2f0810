// A main window in its sandbox with the file dialogs, the chooser and the range window
// answered by the test, and helpers for memory images, charts and files.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <memory>
#include <utility>
#include <vector>

#include "MainFixture.h"
#include "UOpenSave.h"
#include "UGraph.h"
#include "UScope.h"
#include "core/DataTextFile.h"
#include "platform/Chart.h"
#include "platform/FileDialogs.h"

class FilesFixture : public MainFixture {
protected:
    void SetUp() override
    {
        MainFixture::SetUp();
        platform::FileDialogSeam::StartRecording();
        platform::FileDialogSeam::Clear();
        QDir().mkpath(DataDir());
    }

    void TearDown() override
    {
        TfrmOpenSave::ShowModalHook = nullptr;
        TfrmScope::AnswerForTests = nullptr;
        TfrmMain::FileEventIntervalMs = 20;
        platform::FileDialogSeam::StopRecording();
        platform::FileDialogSeam::Clear();
        conv::ResetFormatLocale();
        MainFixture::TearDown();
    }

    QString DataDir() const { return WorkFolder() + QStringLiteral("data/"); }

    static void ChooseFile(const QString& path) { platform::FileDialogSeam::QueueFileName(path); }

    // The question a save asks before it replaces the file of that path.
    static QString ReplaceQuestion(const QString& path)
    {
        return QStringLiteral("%1 already exists.\nDo you want to replace it?").arg(QFileInfo(path).fileName());
    }

    QString WriteFile(const QString& name, const QByteArray& bytes) const
    {
        const QString path = name.contains(QLatin1Char('/')) ? name : DataDir() + name;
        QDir().mkpath(QFileInfo(path).path());
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(bytes);
        return path;
    }

    static QByteArray ReadFile(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // A memory image with one directory entry per set: {points, interval in seconds}.
    static QByteArray Image(const std::vector<std::pair<int, int>>& sets)
    {
        QByteArray image(320, '\0');
        for (int i = 0; i < 16; ++i)
            image[i] = char(0xA0 + i);  // the header is kept as it is, never read
        uint32_t end = 320;
        for (size_t k = 0; k < sets.size(); ++k) {
            const int e = 16 + 16 * int(k);
            image[e + 1] = char(k & 1);
            image[e + 2] = char(sets[k].second & 0xFF);
            image[e + 3] = char(sets[k].second >> 8);
            const char stamp[] = {26, 3, char(5 + k), 10, 20, 30};
            for (int j = 0; j < 6; ++j)
                image[e + 4 + j] = stamp[j];
            end += uint32_t(sets[k].first) * 4;
            for (int b = 0; b < 4; ++b)
                image[e + 12 + b] = char((end >> (8 * b)) & 0xFF);
        }
        for (uint32_t i = 320; i < end; i += 2) {
            const int16_t tenths = int16_t(i % 700) - 100;
            image.append(char(tenths & 0xFF));
            image.append(char((tenths >> 8) & 0xFF));
        }
        return image;
    }

    // A chart of n points a minute apart, with a null value and a value beyond the limit.
    static std::unique_ptr<PESGraph> MakeChart(int n)
    {
        auto chart = std::make_unique<PESGraph>();
        chart->SetSubsets(2);
        chart->SetPoints(n);
        for (int i = 0; i < n; ++i) {
            const TDateTime x = conv::EncodeDateTime(2026, 4, 1, 8, 0, 0) + i / 1440.0;
            chart->SetXDataII(0, i, x);
            chart->SetXDataII(1, i, x);
            chart->SetYData(0, i, i == 2 ? 9999.0f : 30.0f + float(i) * 0.5f);
            chart->SetYData(1, i, i == 3 ? 3000.1f : -10.0f + float(i) * 0.25f);
        }
        return chart;
    }

    // The lines the writer must produce for points first..last (from 1).
    static QByteArray ExpectedLines(const PESGraph& chart, int first, int last, char sep)
    {
        QByteArray out;
        for (int i = first - 1; i <= last - 1; ++i)
            out += textfile::FormatLine(chart.XDataII(0, i), chart.YData(0, i), chart.YData(1, i), sep);
        return out;
    }
};

// Windows opened from files through File > Open, the progress window answered with OK.
class SingleFileFixture : public FilesFixture {
protected:
    void SetUp() override
    {
        FilesFixture::SetUp();
        InitializeGraphGlobals();
        TfrmScope::AnswerForTests = [](TfrmScope&) { return int(platform::mrOk); };
    }
    void TearDown() override
    {
        LoggerGraph = nullptr;
        frmGraph = nullptr;
        FilesFixture::TearDown();
    }

    // The window opened from a file (or the one in front when none was opened).
    TfrmGraph* Open(TfrmMain& main, const QString& path)
    {
        ChooseFile(path);
        main.OpenSingleDataFile();
        return frmGraph;
    }
};

