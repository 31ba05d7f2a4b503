#pragma once

#include "platform/ScratchFile.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class PictureReader;

// The join canvas of a reduced-size join. It keeps what has been drawn on it when
// it is made larger, and area that nothing has been drawn on shows the background
// colour. What is drawn is kept on disk, in a scratch file of the join's temporary
// folder that has no name (it goes when the canvas goes, however the program
// ends), and the canvas is composed only when it is saved, a band of rows at a
// time: memory does not grow with the canvas, so a stacked join may be as tall as
// the bitmap and PNG formats allow.
class JoinCanvas {
public:
    // `scratchFolder` names the folder for the scratch file when the first picture
    // is drawn; it throws StepFailure when there is none to use.
    explicit JoinCanvas(QColor background, std::function<QString()> scratchFolder = {});
    ~JoinCanvas();
    JoinCanvas(JoinCanvas&& other) noexcept;
    JoinCanvas& operator=(JoinCanvas&& other) noexcept;
    JoinCanvas(const JoinCanvas&) = delete;
    JoinCanvas& operator=(const JoinCanvas&) = delete;

    // Empties the canvas and makes it `width` x `height` pixels of background.
    void clear(int width, int height);

    // Makes the canvas `width` x `height` pixels; its top-left corner stays where it
    // is and what has been drawn stays, but what a smaller canvas cuts off is gone.
    void resize(int width, int height);

    // Copies the rows `picture` has left onto the canvas with its top-left corner at
    // (x, y), over what is there (its transparent parts show what lies under them);
    // what falls outside the canvas is cut off. Throws StepFailure naming the file
    // and the reason.
    void draw(PictureReader& picture, int x, int y);

    int width() const { return m_width; }
    int height() const { return m_height; }
    QColor background() const { return m_background; }

    // Writes the canvas as it stands to `path` as a 32-bit bitmap (BGRA, top-down;
    // beyond 4 GiB its header gives 0 for the sizes that do not fit in it),
    // complete or not at all. Throws StepFailure naming the file and the reason.
    void save(const QString& path) const;

private:
    // A picture drawn: its place, the part of it still on the canvas, and where its
    // rows (width * 4 bytes each, RGBA) lie in the scratch file.
    struct Piece {
        int x = 0, y = 0, width = 0, height = 0;
        int left = 0, top = 0, right = 0, bottom = 0;  // still on the canvas, in canvas pixels
        std::uint64_t offset = 0;
    };
    void openScratch();
    void closeScratch();
    void composeBand(int top, int rows, std::uint8_t* band,
                     std::vector<std::uint8_t>& buffer) const;

    QColor m_background;
    std::function<QString()> m_scratchFolder;
    ScratchFile m_scratch;
    std::uint64_t m_scratchEnd = 0;
    std::vector<Piece> m_pieces;
    int m_width = 0;
    int m_height = 0;
};
