/*
 * Converts one picture to a BMP or PNG beside it. It opens a reader for the input and checks the
 * conversion's memory against the machine. It then streams the reader's rows through a band into a
 * writer of the chosen format and finishes that writer. writeRows() serves both writers; the
 * openWriter() overloads let it ignore that only the bitmap writer takes the beyondFourGiB flag.
 */
#include "imaging/PictureConverter.h"

#include "imaging/BmpRowWriter.h"
#include "imaging/JoinMemory.h"
#include "imaging/PictureReader.h"
#include "imaging/PngRowWriter.h"
#include "imaging/RowBand.h"

#include <memory>

namespace {

Status openWriter(BmpRowWriter& writer, const std::string& path, const PictureInfo& info,
                  bool beyondFourGiB) {
    return writer.open(path, info.width, info.height, beyondFourGiB);
}

// The PNG writer takes no such flag, so it is dropped here.
Status openWriter(PngRowWriter& writer, const std::string& path, const PictureInfo& info, bool) {
    return writer.open(path, info.width, info.height);
}

template <class Writer>
Status writeRows(PictureReader& reader, Writer& writer, const std::string& outputPath,
                 bool beyondFourGiB) {
    const PictureInfo& info = reader.info();
    if (Status s = openWriter(writer, outputPath, info, beyondFourGiB); !s) return s;
    RowBand band;
    if (Status s = band.allocate(info.width, "cannot convert '" + reader.path() + "'"); !s)
        return s;
    const RowSink toWriter = [&writer](const std::uint8_t* rgba, std::uint32_t rowCount) {
        return writer.writeRows(rgba, rowCount);
    };
    // Any failure returns before finish(), so the writer is left unfinished.
    if (Status s = streamPicture(reader, band, toWriter); !s) return s;
    return writer.finish();
}

}  // namespace

std::optional<ConvertTarget> parseConvertTarget(const std::string& text) {
    if (text == "bmp") return ConvertTarget::Bmp;
    if (text == "png") return ConvertTarget::Png;
    return std::nullopt;
}

std::string convertedPath(const std::string& inputPath, ConvertTarget target) {
    const char* extension = target == ConvertTarget::Bmp ? "bmp" : "png";
    // E.g. for "dir.v2/photo" the last dot lies before nameStart, so the result is
    // "dir.v2/photo.png". "photo." gives "photo.png".
    const std::size_t nameStart = inputPath.find_last_of('/') + 1;  // npos + 1 == 0
    const std::size_t dot = inputPath.find_last_of('.');
    if (dot == std::string::npos || dot < nameStart) return inputPath + "." + extension;
    return inputPath.substr(0, dot + 1) + extension;
}

Status convertPicture(const std::string& inputPath, ConvertTarget target,
                      const MachineMemory& machine, ConvertSource source) {
    std::unique_ptr<PictureReader> reader;
    if (Status s = source == ConvertSource::Composed
                       ? PictureReader::openComposed(inputPath, reader)
                       : PictureReader::open(inputPath, reader);
        !s)
        return s;
    // Checked before the output path is worked out or any writer is opened, so a refusal writes
    // nothing.
    if (Status s = checkMemory(conversionMemoryNeeded(reader->info()), machine,
                               "cannot convert '" + inputPath + "': it needs");
        !s)
        return s;
    const std::string outputPath = convertedPath(inputPath, target);
    if (target == ConvertTarget::Bmp) {
        BmpRowWriter writer;
        // Only a composed source sets beyondFourGiB for the bitmap writer.
        return writeRows(*reader, writer, outputPath, source == ConvertSource::Composed);
    }
    PngRowWriter writer;
    return writeRows(*reader, writer, outputPath, false);
}
