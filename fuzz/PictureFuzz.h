#pragma once

#include "imaging/PictureFormat.h"

#include <cstddef>
#include <cstdint>

// One fuzz input for the picture readers: a whole file. Inputs that another format's
// reader would get are turned away (-1), so each target stays with its own reader.
// The picture is opened and every row read twice, once a row at a time and once in
// bands of several rows, as the converter and the joiner ask for them; the two
// readings must agree. A refusal must name the file and give a reason, and a reader
// that refused once must hand out nothing more.
int fuzzPicture(const std::uint8_t* data, std::size_t size, PictureFormat format);
