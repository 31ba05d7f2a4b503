// The reduced-size join shows photos as a viewer shows them: a JPEG of each of the
// eight EXIF orientations is scaled and placed upright, at its shown size.
#include "JoinFixture.h"
#include "imaging/OrientedPictures.h"
#include "join/JoinImages.h"

using namespace picturetest;

namespace {

class JoinOrientationTest : public JoinFixture,
                            public ::testing::WithParamInterface<OrientationCase> {};

TEST_P(JoinOrientationTest, ReducedSizeJoinPlacesThePhotoUpright) {
    QDir().mkpath(sandbox.file(QStringLiteral("in")));
    const QString photo = sandbox.file(QStringLiteral("in/photo.jpg"));
    writeFileBytes(photo.toStdString(), orientedJpeg(GetParam()));
    controls.reduced = true;
    controls.slider = 50;
    controls.list.items = {photo};
    for (const bool vertical : {false, true}) {
        JoinImages job(controls, errors, clock);
        EXPECT_EQ(job.run(controls.outputFolder + QStringLiteral("joined.bmp"), vertical),
                  QStringList{out(QStringLiteral("joined.png"))});
        // 48 x 32 shown, 24 x 16 joined: blocks of 8, their centres clear of the
        // scaling's blending at their edges.
        EXPECT_TRUE(showsBlocks(pixelsOf(result()), kUpright, kBlock / 2, 16))
            << "vertical " << vertical;
    }
    EXPECT_TRUE(errors.reports.empty());
}

INSTANTIATE_TEST_SUITE_P(EveryOrientation, JoinOrientationTest,
                         ::testing::ValuesIn(kOrientationCases));

}  // namespace
