/*
 * Checks JoinDebris, which is made with the path of a join's result before the join writes
 * anything, and whose remove() afterwards deletes what the join wrote under that result's name
 * patterns in the output folder. It also empties the temporary folder holding the tool copies.
 * Everything that was there before and unchanged, or that is new but does not match those
 * patterns, stays. The test builds on JoinFixture's sandbox, controls, out() and tempFolder().
 */
#include "JoinFixture.h"
#include "join/JoinDebris.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Adds a listing of the output folder to the fixture.
class JoinDebrisTest : public JoinFixture {
protected:
    // Hidden and system files are included, so dot-prefixed leftovers show up; sorted by name to
    // match the sorted expectation.
    QStringList outputEntries() const {
        QStringList names =
            QDir(controls.outputFolder)
                .entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                           QDir::Name);
        return names;
    }
};

}  // namespace

TEST_F(JoinDebrisTest, TakesAwayWhatTheJoinWroteAndLeavesEverythingElse) {
    // The temporary folder must exist so the tool copies can be placed in it.
    QDir().mkpath(tempFolder());
    // There before the join, and not touched by it.
    const QStringList keptNames = {
        QStringLiteral(".joined.png.Old123"),  // another run's, unchanged
        QStringLiteral("joined.bmp"),          // unchanged since the join started
        QStringLiteral("joined.png"),          // a finished result
        QStringLiteral("photo.bmp"),
    };
    // Present before the join with the content "before".
    for (const QString& name : keptNames) sandbox.add(QStringLiteral("out/") + name, "before");
    // Present before, then rewritten during the join; it is listed with the debris, so a file that
    // changed after construction is removed even though its name existed beforehand.
    sandbox.add(QStringLiteral("out/joined-2.bmp"), "before, then written by the join");
    // Made before any of the join's writes; the expectations below show it keeps what was there,
    // unchanged, at this point.
    const JoinDebris debris(out(QStringLiteral("joined.bmp")));

    // Written while the join ran.
    const QStringList debrisNames = {
        QStringLiteral(".joined-1.png.Zz09aB"),  // a tool's partial output
        QStringLiteral(".joined.bmp.q1W2e3"),    // the bitmap writer's
        QStringLiteral(".joined.png.Xy12Ab"),   QStringLiteral("joined-1.bmp"),
        QStringLiteral("joined-2.bmp"),
    };
    // New files that must survive: ".joined.png.toolong7" has a longer suffix than the six
    // characters after the last dot in the debris names, and the others differ in extension or
    // name.
    const QStringList newButNotDebris = {
        QStringLiteral(".joined.png.toolong7"),
        QStringLiteral("joined-1.png"),  // a finished part
        QStringLiteral("joined.bmp.txt"),
        QStringLiteral("other.bmp"),
    };
    // Each file is removed first and then written anew, so it counts as written during the join,
    // including joined-2.bmp.
    for (const QString& name : debrisNames + newButNotDebris) {
        QFile::remove(out(name));
        sandbox.add(QStringLiteral("out/") + name, "written by the join");
    }
    // mid strips the sandbox path and its '/' to give the sandbox-relative path that add()
    // expects.
    for (const char* tool : {"/nconvert", "/tavlomer"})
        sandbox.add(tempFolder().mid(sandbox.path().size() + 1) + QLatin1String(tool), "copy");

    debris.remove();

    // Only debris may go: the expectation is everything kept plus the new files that are not
    // debris, sorted.
    QStringList expected = keptNames + newButNotDebris;
    expected.sort();
    EXPECT_EQ(outputEntries(), expected);
    // The tool copies are gone as well.
    EXPECT_TRUE(QDir(tempFolder()).isEmpty());
}

TEST_F(JoinDebrisTest, FolderTextWithoutFinalSlashNamesTheFilesBesideTheFolder) {
    // With the folder text ".../out" the join writes ".../outjoined.bmp".
    const JoinDebris debris(sandbox.file(QStringLiteral("outjoined.bmp")));
    // The composed file beside the folder is this join's result and is removed.
    sandbox.add(QStringLiteral("outjoined.bmp"), "composed");
    // A different name in the same folder is kept.
    sandbox.add(QStringLiteral("joined.bmp"), "not this join's name");
    debris.remove();
    EXPECT_FALSE(QFileInfo::exists(sandbox.file(QStringLiteral("outjoined.bmp"))));
    EXPECT_TRUE(QFileInfo::exists(sandbox.file(QStringLiteral("joined.bmp"))));
}
