// Opening a picture: a built-in sample against a 48-megapixel photo of the
// player's own, in time and in the memory the opening takes at its peak.

#include "pictures/fitting.h"
#include "pictures/own_picture.h"
#include "pictures/picture_file.h"
#include "platform/resources.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>

#include <QCoreApplication>
#include <QProcess>

#include <cstdio>
#include <cstring>
#include <malloc.h>

namespace {

// An 8000 x 6000 photo-like picture, written once per run as PNG and JPEG.
struct TLargePhotos {
    QTemporaryDir Dir;
    QString Png;
    QString Jpeg;

    TLargePhotos()
    {
        Png = Dir.filePath("photo.png");
        Jpeg = Dir.filePath("photo.jpg");
        QImage photo(8000, 6000, QImage::Format_RGB888);
        for (int y = 0; y < photo.height(); ++y) {
            uchar* row = photo.scanLine(y);
            for (int x = 0; x < photo.width(); ++x) {
                // Smooth light with grain, as a camera gives.
                const int grain = ((x * 7919 + y * 104729) ^ (x * y)) & 15;
                row[3 * x] = uchar((x / 32 + grain) & 255);
                row[3 * x + 1] = uchar((y / 24 + grain) & 255);
                row[3 * x + 2] = uchar(((x + y) / 56 + grain) & 255);
            }
        }
        QImageWriter png(Png, "png");
        png.setQuality(50);
        png.write(photo);
        QImageWriter jpeg(Jpeg, "jpeg");
        jpeg.setQuality(90);
        jpeg.write(photo);
        photo = QImage();
        malloc_trim(0); // the peaks below start from what the process holds now
    }
};

TLargePhotos& LargePhotos()
{
    static TLargePhotos photos;
    return photos;
}

// A field of /proc/self/status in kB: VmRSS now, VmHWM its high-water mark.
// (getrusage's maximum would also count the forked parent before exec.)
long StatusKB(const char* field)
{
    QFile status("/proc/self/status");
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(std::strlen(field)) + 1).trimmed().split(' ').first().toLong();
    return 0;
}

// The ways of opening a picture whose memory is measured.
void Open(const QString& how, const QString& file)
{
    if (how == "sample") {
        benchmark::DoNotOptimize(FitPicture(LoadBitmapResource(300)));
    } else if (how == "own") {
        const TOwnPicture own = LoadOwnPicture(file);
        if (!own.Ok())
            std::abort();
        benchmark::DoNotOptimize(own.Picture);
    } else {
        QImageReader::setAllocationLimit(0);
        benchmark::DoNotOptimize(FitPicture(LoadPictureFile(file)));
    }
}

// The memory one opening takes above what the process held before it, in
// MB. It runs in a fresh run of this program (see PeakProbe), so that the
// high-water mark counts nothing of the benchmarks; a fork would inherit
// Qt's thread pool without its threads and hang in smooth scaling.
double PeakMB(const QString& how, const QString& file)
{
    QProcess probe;
    probe.start(QCoreApplication::applicationFilePath(), { "--peak-probe", how, file });
    if (!probe.waitForFinished(600000) || probe.exitCode() != 0)
        return -1;
    return probe.readAllStandardOutput().trimmed().toDouble();
}

} // namespace

// A built-in sample as the chooser gives it: read and fitted.
static void BM_LoadSample(benchmark::State& state)
{
    for (auto _ : state)
        Open("sample", {});
    state.counters["peak_MB"] = PeakMB("sample", {});
}
BENCHMARK(BM_LoadSample)->Unit(benchmark::kMillisecond);

// An 8000 x 6000 photo opened as the player's own picture (arg 0 PNG, 1 JPEG).
static void BM_LoadOwnPicture(benchmark::State& state)
{
    const QString file = state.range(0) == 0 ? LargePhotos().Png : LargePhotos().Jpeg;
    state.SetLabel(state.range(0) == 0 ? "png" : "jpeg");
    for (auto _ : state)
        Open("own", file);
    state.counters["peak_MB"] = PeakMB("own", file);
}
BENCHMARK(BM_LoadOwnPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// For comparison: the same photo decoded whole and then fitted, with the
// reader's allocation limit lifted so that it can be decoded at all.
static void BM_LoadWholePicture(benchmark::State& state)
{
    const QString file = state.range(0) == 0 ? LargePhotos().Png : LargePhotos().Jpeg;
    state.SetLabel(state.range(0) == 0 ? "png" : "jpeg");
    const int limit = QImageReader::allocationLimit();
    for (auto _ : state)
        Open("whole", file);
    state.counters["peak_MB"] = PeakMB("whole", file);
    QImageReader::setAllocationLimit(limit);
}
BENCHMARK(BM_LoadWholePicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2);

// "--peak-probe how file": opens once and prints the peak memory it took.
bool PeakProbe(int argc, char** argv, int& exitCode)
{
    if (argc != 4 || std::strcmp(argv[1], "--peak-probe") != 0)
        return false;
    const long before = StatusKB("VmRSS");
    Open(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    std::printf("%.1f\n", (StatusKB("VmHWM") - before) / 1024.0);
    exitCode = 0;
    return true;
}
