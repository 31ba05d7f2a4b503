#include "join/ReducedSizeJoin.h"

#include "app/BusyState.h"
#include "app/FileList.h"
#include "app/Procedure.h"
#include "imaging/BmpRowWriter.h"
#include "imaging/PictureReader.h"
#include "join/BitmapFile.h"
#include "join/JoinControls.h"
#include "join/JoinFiles.h"
#include "join/JoinItems.h"
#include "join/JoinPaths.h"
#include "join/JoinTools.h"
#include "join/ResultFile.h"
#include "platform/EventLoop.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QScopeGuard>

#include <cmath>
#include <limits>

namespace {

constexpr int kFreshCanvasSide = 33;

// The background of the join canvas: the colour the desktop gives menus, which
// in Qt's palettes is the window background colour.
QColor menuColour() { return QGuiApplication::palette().color(QPalette::Active, QPalette::Window); }

// A side of the scaled picture: size x factor in single precision, rounded to the
// nearest whole number with halves to the even neighbour.
int scaledSide(int size, float factor) {
    return static_cast<int>(std::nearbyint(static_cast<float>(size) * factor));
}

}  // namespace

ReducedSizeJoin::ReducedSizeJoin(Procedure& procedure, JoinControls& controls)
    : m_procedure(procedure), m_controls(controls), m_canvas(menuColour()) {}

QStringList ReducedSizeJoin::run(const QString& outFile, bool vertical) {
    Procedure& p = m_procedure;
    m_vertical = vertical;
    m_outFile = outFile;
    m_stripWidth = m_stripHeight = m_partNumber = 0;
    m_written.clear();

    QByteArrayView bytes;
    p.step(102, [&] { bytes = toolBytes(EmbeddedTool::Converter); });
    p.step(104, [&] { writeToolFresh(bytes, toolPath(EmbeddedTool::Converter)); });
    p.step(108, [&] { removeEarlierResult(m_controls); });
    QString stem;
    p.step(110, [&] {
        const DotSplit split = dotSplit(m_outFile);
        stem = split.stem;
        m_extension = split.extension;
    });
    p.step(122, [&] { m_baseName = stem.endsWith(QLatin1Char('.')) ? stem.chopped(1) : stem; });
    p.step(124, [&] {
        m_canvas = JoinCanvas(menuColour());
        m_canvas.clear(kFreshCanvasSide, kFreshCanvasSide);
    });
    p.step(136, [&] { m_partNumber = 0; });

    int count = 0;
    p.step(140, [&] { count = m_controls.fileList().count(); });
    for (int i = 1; i <= count; ++i) joinItem(i);

    if (p.test(246, [&] { return m_partNumber == 0; })) {
        bool saved = false;
        p.step(248, [&] {
            // A canvas that no picture reached is not a result.
            if (m_stripWidth == 0) return;
            saveCanvas(m_outFile);
            saved = true;
        });
        if (p.test(250, [&] { return saved && QFileInfo::exists(m_outFile); })) {
            p.step(252, [&] { convertResult(m_outFile); });
            p.step(254, [&] { RemoveFile(m_outFile); });
        }
    } else {
        p.step(256, [&] { ++m_partNumber; });
        writeStrip(256);
    }
    p.step(264, [&] { m_canvas.clear(0, 0); });
    p.step(270, [&] { RemoveFile(toolPath(EmbeddedTool::Converter)); });
    return m_written;
}

void ReducedSizeJoin::joinItem(int position) {
    Procedure& p = m_procedure;

    // Each step works only on what this item's earlier steps made, so an input
    // that cannot be copied, converted or read adds nothing, and no file left from
    // an earlier item or an earlier join is taken for it.
    QString path;
    bool haveItem = false;
    p.step(150, [&] {
        path = itemText(m_controls, position);
        haveItem = true;
    });
    p.step(146, [&] { showItemProgress(m_controls, position, path); });
    p.step(148, [&] {
        yieldToEvents();
        m_controls.busyState().setBusy(true);
    });
    QString copyPath;
    p.step(152, [&] {
        if (haveItem) copyPath = joinTempFolder() + QLatin1Char('/') + FileNameOfPath(path);
    });
    bool copied = false;
    p.step(158, [&] {
        if (copyPath.isEmpty()) return;
        copyReplacing(path, copyPath);
        copied = true;
    });
    QString bitmapPath;
    p.step(160, [&] {
        if (copied) bitmapPath = bitmapPathOf(copyPath);
    });
    bool converted = false;
    p.step(172, [&] {
        if (bitmapPath.isEmpty()) return;
        // The converter writes the bitmap anew, so one left from before is not taken
        // for it; the copy of a bitmap input is that bitmap itself and stays.
        if (bitmapPath != copyPath) QFile::remove(bitmapPath);
        runConverter(QStringLiteral("bmp"), copyPath);
        converted = true;
    });

    std::unique_ptr<PictureReader> picture;
    if (converted) scaleItem(path, bitmapPath, position, picture);
    if (picture) place(*picture);
    p.step(242, [&] {
        if (!bitmapPath.isEmpty()) RemoveFile(bitmapPath);
    });
}

void ReducedSizeJoin::scaleItem(const QString& inputPath, const QString& bitmapPath, int position,
                                std::unique_ptr<PictureReader>& scaled) {
    Procedure& p = m_procedure;
    int percent = 100;
    float factor = 1.0f;
    p.step(174, [&] {
        percent = m_controls.sliderValue();
        factor = static_cast<float>(percent) / 100.0f;
    });
    QString scaledPath;
    p.step(180, [&] {
        scaledPath = joinTempFolder() + QLatin1Char('/') + scaledCopyName(position, bitmapPath);
    });
    // Creator: the item's bitmap, read a band of rows at a time.
    std::unique_ptr<PictureReader> creator;
    p.step(182, [&] { creator = openPicture(bitmapPath); });
    if (!creator) return;

    int width = 0;
    int height = 0;
    p.step(184, [&] {
        width = scaledSide(static_cast<int>(creator->info().width), factor);
        height = scaledSide(static_cast<int>(creator->info().height), factor);
    });
    p.step(188, [&] {
        if (width < 1 || height < 1)
            throw StepFailure(QStringLiteral("The picture \"%1\" is smaller than one pixel at %2%")
                                  .arg(inputPath)
                                  .arg(percent));
    });
    if (width < 1 || height < 1) return;

    // newpic: the scaled copy, written as the rows of the bitmap are scaled.
    BmpRowWriter newpic;
    bool drawn = false;
    p.step(192, [&] {
        if (scaledPath.isEmpty()) return;
        writeScaledBitmap(*creator, width, height, newpic, scaledPath);
        drawn = true;
    });
    creator.reset();
    bool saved = false;
    p.step(194, [&] {
        if (!drawn) return;
        finishBitmap(newpic, scaledPath);
        saved = true;
    });
    if (saved) p.step(196, [&] { scaled = openPicture(scaledPath); });
}

void ReducedSizeJoin::place(PictureReader& picture) {
    Procedure& p = m_procedure;
    int w = 0;
    int h = 0;
    p.step(198, [&] {
        w = static_cast<int>(picture.info().width);
        h = static_cast<int>(picture.info().height);
    });
    if (m_vertical) {
        bool fits = false;
        p.step(204, [&] {
            // The joined picture may be as tall as a PNG may be.
            if (h > std::numeric_limits<int>::max() - m_stripHeight)
                throw StepFailure(QStringLiteral("The joined picture would be taller than "
                                                 "%1 pixels with \"%2\"")
                                      .arg(std::numeric_limits<int>::max())
                                      .arg(QString::fromStdString(picture.path())));
            m_stripHeight += h;
            fits = true;
        });
        if (!fits) return;
        p.step(206, [&] {
            if (m_stripWidth < w) m_stripWidth = w;
        });
        p.step(208, [&] { m_canvas.resize(m_stripWidth, m_stripHeight); });
        p.step(210, [&] { m_canvas.draw(picture, 0, m_stripHeight - h); });
        return;
    }
    // A picture that would make the strip wider than the widest strip starts a
    // fresh one; a picture wider than that on its own makes a strip by itself.
    if (p.test(212, [&] { return m_stripWidth > 0 && m_stripWidth + w > kWidestStrip; })) {
        p.step(214, [&] { ++m_partNumber; });
        writeStrip(216);
        p.step(224, [&] {
            m_canvas.clear(kFreshCanvasSide, kFreshCanvasSide);
            m_stripWidth = 0;
            m_stripHeight = 0;
        });
    }
    p.step(232, [&] { m_stripWidth += w; });
    p.step(234, [&] {
        if (m_stripHeight < h) m_stripHeight = h;
    });
    p.step(236, [&] { m_canvas.resize(m_stripWidth, m_stripHeight); });
    p.step(238, [&] { m_canvas.draw(picture, m_stripWidth - w, 0); });
}

void ReducedSizeJoin::writeStrip(int saveStep) {
    Procedure& p = m_procedure;
    const QString bitmapPath = m_baseName + QLatin1Char('-') + QString::number(m_partNumber) +
                               QLatin1Char('.') + m_extension;
    bool saved = false;
    p.step(saveStep, [&] {
        saveCanvas(bitmapPath);
        saved = true;
    });
    if (p.test(saveStep + 2, [&] { return saved && QFileInfo::exists(bitmapPath); })) {
        p.step(saveStep + 4, [&] { convertResult(bitmapPath); });
        p.step(saveStep + 6, [&] { RemoveFile(bitmapPath); });
    }
}

void ReducedSizeJoin::saveCanvas(const QString& bitmapPath) {
    // The bitmap is removed once converted: a picture of the user's under its name
    // that the list joins is not written over.
    requireNotInTheList(m_controls, bitmapPath);
    m_canvas.save(bitmapPath);
}

void ReducedSizeJoin::convertResult(const QString& bitmapPath) {
    const QString picturePath = dotSplit(bitmapPath).stem + QStringLiteral("png");
    // The converter writes it anew; a listed earlier result stays until replaced.
    const ResultFile result(picturePath, listNamesFile(m_controls, picturePath));
    // What the converter wrote counts even when it then failed.
    const auto record = qScopeGuard([&] {
        if (result.written()) m_written << picturePath;
    });
    runConverter(QStringLiteral("png"), bitmapPath, true);
}
