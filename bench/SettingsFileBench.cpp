// SPDX-License-Identifier: GPL-3.0-or-later
#include "Settings.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <random>

namespace {

constexpr qsizetype FileSize = 10'000'000;

// 10 MB of random bytes where the settings file belongs; with a marker in front, every byte lies
// in the settings section, so every key is looked up among its lines.
QByteArray BinaryFile(bool marked)
{
    QByteArray bytes = marked ? QByteArrayLiteral("[Program]\nExists=YES\n") : QByteArray();
    std::mt19937 random(7);
    std::uniform_int_distribution<int> byte(0, 255);
    while (bytes.size() < FileSize)
        bytes.append(char(byte(random)));
    return bytes;
}

void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::abort();
}

} // namespace

// Start-up with a binary file in place of the settings file. Argument: 1 with a marker in front.
static void BM_LoadBinarySettings(benchmark::State& state)
{
    QTemporaryDir folder;
    const SettingsStore store(folder.filePath(QStringLiteral("data")), folder.filePath(QStringLiteral("autostart")),
                              QStringLiteral("/usr/bin/tallybird"));
    QDir().mkpath(folder.filePath(QStringLiteral("data")));
    WriteFile(store.FilePath(), BinaryFile(state.range(0) != 0));
    for (auto _ : state) {
        SettingsRecord settings;
        benchmark::DoNotOptimize(store.LoadSettings(settings));
    }
}
BENCHMARK(BM_LoadBinarySettings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The save at exit into the same file: the original bytes are put back before every save.
static void BM_SaveBinarySettings(benchmark::State& state)
{
    QTemporaryDir folder;
    const SettingsStore store(folder.filePath(QStringLiteral("data")), folder.filePath(QStringLiteral("autostart")),
                              QStringLiteral("/usr/bin/tallybird"));
    QDir().mkpath(folder.filePath(QStringLiteral("data")));
    const QByteArray original = BinaryFile(state.range(0) != 0);
    SettingsRecord settings;
    SettingsStore::ApplyDefaultSettings(settings, QDate(2024, 3, 9));
    for (auto _ : state) {
        state.PauseTiming();
        WriteFile(store.FilePath(), original);
        state.ResumeTiming();
        benchmark::DoNotOptimize(store.SaveSettings(settings));
    }
    state.counters["bytes"] = double(QFile(store.FilePath()).size());
}
BENCHMARK(BM_SaveBinarySettings)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
