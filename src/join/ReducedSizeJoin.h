#pragma once

#include "join/JoinCanvas.h"

#include <QString>
#include <QStringList>

#include <memory>

class JoinControls;
class PictureReader;
class Procedure;

// The reduced-size join: every input is copied to the temporary folder, turned
// into a bitmap by the converter, scaled by the slider's percentage and drawn on
// the join canvas; the canvas is saved as a bitmap and the converter turns it into
// PNG. Left to right, a strip holds at most kWidestStrip pixels; a picture that
// does not fit starts a fresh strip, and the strips are written as numbered parts
// (joined-1.png, joined-2.png, ...). Pictures are read, scaled and composed a band
// of rows at a time through the tools' own readers and writers, so the join takes
// every picture the tools take and memory does not grow with the pictures or the
// result. Its steps run as part of the join's protected procedure.
class ReducedSizeJoin {
public:
    static constexpr int kWidestStrip = 16383;

    ReducedSizeJoin(Procedure& procedure, JoinControls& controls);

    // Runs the join for `outFile` (the output folder text + "joined.bmp").
    // Returns the result pictures it wrote.
    QStringList run(const QString& outFile, bool vertical);

private:
    void joinItem(int position);
    // Steps 174-196: the item's bitmap scaled by the slider, saved as the scaled
    // copy and opened again as `scaled`; left empty when a step fails.
    void scaleItem(const QString& inputPath, const QString& bitmapPath, int position,
                   std::unique_ptr<PictureReader>& scaled);
    void place(PictureReader& picture);
    // Saves the strip as the numbered part, converts it to PNG and removes the
    // bitmap, as steps saveStep, saveStep + 2, + 4 and + 6.
    void writeStrip(int saveStep);
    // Saves the canvas as the bitmap, unless the list joins a file of that name.
    void saveCanvas(const QString& bitmapPath);
    void convertResult(const QString& bitmapPath);

    Procedure& m_procedure;
    JoinControls& m_controls;
    JoinCanvas m_canvas;
    bool m_vertical = false;
    QString m_outFile;
    QString m_baseName;   // the output folder text + "joined"
    QString m_extension;  // "bmp"
    int m_stripWidth = 0;
    int m_stripHeight = 0;
    int m_partNumber = 0;
    QStringList m_written;
};
