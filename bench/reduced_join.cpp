// The reduced-size join of the window, run without a window on a list of pictures,
// and, for comparison, what reading, scaling and writing the same pictures costs on
// their own (no bitmaps, no converter runs, no canvas):
//
//   bench_reduced_join join <list file> <output folder> [percent] [horizontal]
//   bench_reduced_join alone <list file> <output png> [percent]
//
// The list file names one picture a line. `join` writes <output folder>/joined.png
// as the window's join does (its scratch files in $TEMP); `alone` reads each
// picture, scales it and stacks the results into one PNG. Run each under
// /usr/bin/time for its time and peak memory (bench/reduced_join.sh does).
#include "app/BusyState.h"
#include "app/ErrorReport.h"
#include "app/FileList.h"
#include "imaging/PictureReader.h"
#include "imaging/PngRowWriter.h"
#include "imaging/RowScaler.h"
#include "join/JoinControls.h"
#include "join/JoinImages.h"
#include "platform/SystemClock.h"

#include <QFile>
#include <QGuiApplication>
#include <QStringList>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

class ListOfFiles : public FileList {
public:
    QStringList items;
    int count() const override { return static_cast<int>(items.size()); }
    QString textAt(int position) const override { return items.value(position - 1); }
    void append(const QString& text) override { items << text; }
    void insert(int position, const QString& text) override { items.insert(position - 1, text); }
    void remove(int position) override { items.removeAt(position - 1); }
    void clear() override { items.clear(); }
};

class Busy : public BusyState {
public:
    bool isBusy() const override { return m_busy; }
    void setBusy(bool busy) override { m_busy = busy; }

private:
    bool m_busy = false;
};

class Controls : public JoinControls {
public:
    int percent = 50;
    QString folder;
    ListOfFiles list;
    Busy busy;
    bool reducedSizeSelected() const override { return true; }
    bool fullSizedSelected() const override { return false; }
    bool horizontalSelected() const override { return false; }
    bool verticalSelected() const override { return true; }
    int sliderValue() const override { return percent; }
    QString outputFolderText() const override { return folder; }
    const FileList& fileList() const override { return list; }
    BusyState& busyState() override { return busy; }
    void setProgress(int, const QString&) override {}
};

class PrintedErrors : public ErrorReporter {
public:
    int count = 0;
    void reportError(const QString& description, const QString&, int step) override {
        ++count;
        std::fprintf(stderr, "step %d: %s\n", step, qPrintable(description));
    }
};

QStringList readList(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    QStringList items;
    for (const QByteArray& line : file.readAll().split('\n'))
        if (!line.trimmed().isEmpty()) items << QString::fromUtf8(line.trimmed());
    return items;
}

std::uint32_t scaledSide(std::uint32_t side, int percent) {
    return static_cast<std::uint32_t>(
        std::nearbyint(static_cast<float>(side) * (static_cast<float>(percent) / 100.0f)));
}

// Reads, scales and stacks every picture into one PNG, left-aligned on a
// transparent canvas: the least a stacked reduced-size join has to do.
int alone(const QStringList& items, const std::string& output, int percent) {
    std::vector<PictureInfo> infos(static_cast<std::size_t>(items.size()));
    std::uint32_t width = 0, height = 0;
    for (int i = 0; i < items.size(); ++i) {
        PictureInfo& info = infos[static_cast<std::size_t>(i)];
        if (Status s = PictureReader::readInfo(items[i].toStdString(), info); !s) {
            std::fprintf(stderr, "%s\n", s.message().c_str());
            return 1;
        }
        width = std::max(width, scaledSide(info.width, percent));
        height += scaledSide(info.height, percent);
    }
    PngRowWriter writer;
    if (Status s = writer.open(output, width, height); !s) {
        std::fprintf(stderr, "%s\n", s.message().c_str());
        return 1;
    }
    std::vector<std::uint8_t> row(std::size_t{width} * 4, 0);
    for (const QString& item : items) {
        std::unique_ptr<PictureReader> reader;
        Status s = PictureReader::open(item.toStdString(), reader);
        if (s) {
            const std::uint32_t w = scaledSide(reader->info().width, percent);
            s = scalePicture(*reader, w, scaledSide(reader->info().height, percent),
                             [&](const std::uint8_t* rgba, std::uint32_t rows) {
                                 for (std::uint32_t r = 0; r < rows; ++r) {
                                     std::copy_n(rgba + std::size_t{r} * w * 4, std::size_t{w} * 4,
                                                 row.data());
                                     if (Status t = writer.writeRows(row.data(), 1); !t) return t;
                                 }
                                 return Status::success();
                             });
        }
        if (!s) {
            std::fprintf(stderr, "%s\n", s.message().c_str());
            return 1;
        }
    }
    if (Status s = writer.finish(); !s) {
        std::fprintf(stderr, "%s\n", s.message().c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() < 4 ||
        (arguments[1] != QLatin1String("join") && arguments[1] != QLatin1String("alone"))) {
        std::fprintf(
            stderr,
            "usage: bench_reduced_join join <list> <output folder> [percent] [horizontal]\n"
            "       bench_reduced_join alone <list> <output png> [percent]\n");
        return 2;
    }
    const QStringList items = readList(arguments[2]);
    const int percent = arguments.size() > 4 ? arguments[4].toInt() : 50;
    if (arguments[1] == QLatin1String("alone"))
        return alone(items, arguments[3].toStdString(), percent);

    Controls controls;
    controls.percent = percent;
    controls.folder = arguments[3] + QLatin1Char('/');
    controls.list.items = items;
    PrintedErrors errors;
    SystemClock clock;
    const bool vertical = !(arguments.size() > 5 && arguments[5] == QLatin1String("horizontal"));
    const QStringList written = JoinImages(controls, errors, clock)
                                    .run(controls.folder + QStringLiteral("joined.bmp"), vertical);
    for (const QString& path : written) std::printf("%s\n", qPrintable(path));
    return errors.count == 0 && !written.isEmpty() ? 0 : 1;
}
